/*
 * Keeps the keyboard layout as notifier state, starting at Uzbek Latin. The constructor starts
 * restore without awaiting it. A select that happens before the stored value arrives wins over
 * that value.
 */
#include "core/pos/kb_layout_controller.h"

#include <QPointer>

#include <exception>

namespace savdix {

KbLayoutController::KbLayoutController(std::shared_ptr<SecureStore> store)
    : StateNotifier<KbLayoutDef>(kbLayoutById(QStringLiteral("uz"))), store_(std::move(store)) {
    restore();
}

QCoro::Task<void> KbLayoutController::select(KbLayoutDef layout) {
    // Bumped before anything else, so a restore still reading sees that a choice was made.
    ++choices_;
    // Any id not in the table becomes Uzbek Latin, and that id is what gets stored.
    const KbLayoutDef& known = kbLayoutById(layout.id);
    setState(known);
    co_await store_->write(QString::fromLatin1(storeKey), known.id);
}

QCoro::Task<void> KbLayoutController::restore() {
    // Detects the controller being deleted while the read was pending.
    QPointer<KbLayoutController> self(this);
    const quint64 choicesBefore = choices_;
    std::optional<QString> stored;
    try {
        stored = co_await store_->read(QString::fromLatin1(storeKey));
    } catch (const std::exception&) {
        co_return;  // the keyboard keeps Uzbek Latin
    }
    // Nothing is applied when the controller is gone, nothing was stored, or select ran meanwhile.
    if (!self || !stored || choices_ != choicesBefore) {
        co_return;
    }
    setState(kbLayoutById(*stored));
}

}  // namespace savdix
