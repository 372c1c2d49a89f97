/*
 * Keeps the receipt printer settings in the secure store as text. The constructor starts a load
 * without waiting for it. Each setter applies its value at once, marks it touched so the load will
 * not overwrite it, and then writes it to the store.
 */
#include "core/receipt/printer_controller.h"

#include "core/net/secure_store.h"

#include <QPointer>

namespace savdix {

PrinterController::PrinterController(std::shared_ptr<SecureStore> store)
    : store_(std::move(store)) {
    // The load starts here and its task is not kept, so the constructor returns with the defaults
    // while the reads run.
    load();
}

int PrinterController::readWidth(const std::optional<QString>& stored) {
    return stored && *stored == QLatin1String("58") ? 58 : 80;
}

bool PrinterController::readAuto(const std::optional<QString>& stored) {
    return stored && *stored == QLatin1String("1");
}

QCoro::Task<void> PrinterController::load() {
    // The controller may be destroyed during the reads; the QPointer detects that, and the local
    // copy keeps the store alive until then.
    QPointer<PrinterController> self(this);
    const auto store = store_;
    std::optional<QString> width;
    std::optional<QString> autoPrint;
    // Unreadable settings are the defaults: printing must not depend on the store.
    try {
        width = co_await store->read(QString::fromLatin1(widthKey));
        autoPrint = co_await store->read(QString::fromLatin1(autoKey));
    } catch (const std::exception&) {
        width.reset();
        autoPrint.reset();
    }
    if (!self) {
        co_return;
    }
    // Starting from the current state keeps any setting changed during the load: setWidth(58)
    // before a stored "80" arrives leaves 58.
    PrinterConfig next = state();
    if (!widthTouched_) {
        next = next.copyWith(readWidth(width));
    }
    if (!autoTouched_) {
        next = next.copyWith(std::nullopt, readAuto(autoPrint));
    }
    setState(next);
    loaded_ = true;
    Q_EMIT loaded();
}

QCoro::Task<Outcome<void>> PrinterController::setWidth(int width) {
    widthTouched_ = true;
    setState(state().copyWith(width));
    return attempt(store_->write(QString::fromLatin1(widthKey), QString::number(width)));
}

QCoro::Task<Outcome<void>> PrinterController::setAuto(bool on) {
    autoTouched_ = true;
    setState(state().copyWith(std::nullopt, on));
    const QString stored = on ? QStringLiteral("1") : QStringLiteral("0");
    return attempt(store_->write(QString::fromLatin1(autoKey), stored));
}

}  // namespace savdix
