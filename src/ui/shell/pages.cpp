#include "ui/shell/pages.h"

#include "ui/kit/dialog_providers.h"
#include "ui/shell/screen_hooks.h"

namespace savdix {

QCoro::Task<void> openSettingsPage(ProviderContainer& container, QWidget* context) {
    const ModalOptions options =
        ModalOptions::named(QStringLiteral("settingsPage")).withTitleKey(QStringLiteral("settings_title"));
    auto build = [&container](const ModalResult<ModalClosed>&) { return createSettingsScreen(container); };
    const std::shared_ptr<DialogService> dialogs = container.read(dialogServiceProvider);
    co_await dialogs->page<ModalClosed>(context, options, build);
}

}  // namespace savdix
