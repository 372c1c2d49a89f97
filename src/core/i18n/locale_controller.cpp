#include "core/i18n/locale_controller.h"

#include "core/i18n/current_language.h"
#include "core/net/secure_store.h"

#include <QPointer>

namespace savdix {

LocaleController::LocaleController(std::shared_ptr<SecureStore> store)
    : StateNotifier<LangDef>(langByCode(std::nullopt)), store_(std::move(store)) {
    setCurrentLanguage(state().code);
}

QString LocaleController::key(const QString& userId) { return QStringLiteral("lang_") + userId; }

void LocaleController::apply(const LangDef& lang) {
    // The code first: whatever the state change rebuilds already reads the new language.
    setCurrentLanguage(lang.code);
    setState(lang);
}

QCoro::Task<void> LocaleController::loadFor(QString userId) {
    const quint64 ticket = ++generation_;
    QPointer<LocaleController> self(this);
    std::optional<QString> stored;
    try {
        stored = co_await store_->read(key(userId));
    } catch (const std::exception&) {
        co_return;
    }
    if (!self || ticket != generation_) {
        co_return;
    }
    apply(langByCode(stored));
}

QCoro::Task<void> LocaleController::select(LangDef lang, QString userId) {
    ++generation_;
    const LangDef& known = langByCode(lang.code);
    apply(known);
    if (!userId.isEmpty()) {
        co_await store_->write(key(userId), known.code);
    }
}

}  // namespace savdix
