/*
 * Both functions wrap the given widget in a WidgetUpdateUi with the container's dialog service and
 * await the update checker with it, differing only in which checker entry they call.
 */
#include "ui/update/update_prompts.h"

#include "core/providers/provider_container.h"
#include "core/update/update_providers.h"
#include "ui/kit/dialog_providers.h"
#include "ui/update/widget_update_ui.h"

namespace savdix {

QCoro::Task<void> runStartupUpdateCheck(QWidget* frame, ProviderContainer& container) {
    // The UI is created per run and moved into the checker call, which owns it from then on.
    auto ui = std::make_shared<WidgetUpdateUi>(frame, container.read(dialogServiceProvider));
    const auto checker = container.read(updateCheckerProvider);
    co_await checker->checkOnStartup(std::move(ui));
}

QCoro::Task<void> runManualUpdateCheck(QWidget* screen, ProviderContainer& container) {
    auto ui = std::make_shared<WidgetUpdateUi>(screen, container.read(dialogServiceProvider));
    const auto checker = container.read(updateCheckerProvider);
    co_await checker->checkManually(std::move(ui));
}

}  // namespace savdix
