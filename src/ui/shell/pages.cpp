/*
 * Opens the settings screen as a full-window page through the dialog service, and closes the page
 * when the settings screen reports it has finished.
 */
#include "ui/shell/pages.h"

#include "ui/kit/dialog_providers.h"
#include "ui/settings/settings_screen.h"
#include "ui/shell/screen_hooks.h"

namespace savdix {

QCoro::Task<void> openSettingsPage(ProviderContainer& container, QWidget* context) {
    const ModalOptions options =
        ModalOptions::named(QStringLiteral("settingsPage")).withTitleKey(QStringLiteral("settings_title"));
    // The dialog service calls this with the page's result handle; the connection copies that
    // handle, so done() can still be called after build has returned.
    auto build = [&container](const ModalResult<ModalClosed>& result) {
        QWidget* screen = createSettingsScreen(container);
        // Saving the server address closes the page.
        if (auto* settings = qobject_cast<SettingsScreen*>(screen)) {
            QObject::connect(settings, &SettingsScreen::finished, settings,
                             [result] { result.done(ModalClosed{}); });
        }
        return screen;
    };
    const std::shared_ptr<DialogService> dialogs = container.read(dialogServiceProvider);
    co_await dialogs->page<ModalClosed>(context, options, build);
}

}  // namespace savdix
