#include "core/theme/theme_controller.h"

#include "core/net/secure_store.h"
#include "core/theme/app_colors.h"

#include <QPointer>

namespace savdix {

ThemeController::ThemeController(std::shared_ptr<SecureStore> store)
    : StateNotifier<AppThemeDef>(themeById(std::nullopt)), store_(std::move(store)) {
    AppColors::apply(state());
}

QString ThemeController::key(const QString& userId) { return QStringLiteral("theme_") + userId; }

void ThemeController::apply(const AppThemeDef& theme) {
    AppColors::apply(theme);
    setState(theme);
}

QCoro::Task<void> ThemeController::loadFor(QString userId) {
    const quint64 ticket = ++generation_;
    QPointer<ThemeController> self(this);
    std::optional<QString> stored;
    try {
        stored = co_await store_->read(key(userId));
    } catch (const std::exception&) {
        co_return;
    }
    if (!self || ticket != generation_) {
        co_return;
    }
    apply(themeById(stored));
}

QCoro::Task<void> ThemeController::select(AppThemeDef theme, QString userId) {
    ++generation_;
    const AppThemeDef& known = themeById(theme.id);
    apply(known);
    if (!userId.isEmpty()) {
        co_await store_->write(key(userId), known.id);
    }
}

}  // namespace savdix
