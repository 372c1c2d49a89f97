#pragma once

#include "core/providers/notifier.h"
#include "core/theme/app_theme_def.h"

#include <QCoroTask>

#include <memory>

namespace savdix {

class SecureStore;

// Holds the colour theme of the signed-in user and keeps the process-wide palette (AppColors)
// in step with it: the palette is replaced before the state, so whatever the state change
// repaints already reads the new colours. Each user's choice is remembered in the secure store
// under "theme_" + user id.
class ThemeController : public StateNotifier<AppThemeDef> {
    Q_OBJECT
public:
    // Starts with "emerald" and applies it to the palette at once.
    explicit ThemeController(std::shared_ptr<SecureStore> store);

    // Restores the user's stored theme ("emerald" when none or unknown). A failing store read
    // leaves theme and palette as they were; nothing is reported.
    QCoro::Task<void> loadFor(QString userId);

    // Takes effect at once; stores the choice only for a non-empty user id. A failing write is
    // rethrown after the look has already changed.
    QCoro::Task<void> select(AppThemeDef theme, QString userId);

private:
    static QString key(const QString& userId);
    void apply(const AppThemeDef& theme);

    std::shared_ptr<SecureStore> store_;
    // Bumped by every loadFor and select, so that a read that returns late cannot undo a newer
    // choice.
    quint64 generation_ = 0;
};

}  // namespace savdix
