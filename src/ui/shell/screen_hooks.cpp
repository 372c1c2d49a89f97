/*
 * Small factory and forwarding functions. Each one builds a screen from another screen family
 * using the shared provider container, or hands the call to that family's sheet, printing or
 * update-check entry point.
 */
#include "ui/shell/screen_hooks.h"

#include "ui/customers/customers_screen.h"
#include "ui/history/history_screen.h"
#include "ui/pos/pos_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/shift/close_shift_sheet.h"
#include "ui/shift/open_shift_screen.h"
#include "ui/shift/shift_report_printing.h"
#include "ui/shift/shift_report_view.h"
#include "ui/update/update_prompts.h"

namespace savdix {

QWidget* createSettingsScreen(ProviderContainer& container) { return new SettingsScreen(container); }

QWidget* createOpenShiftScreen(ProviderContainer& container) { return new OpenShiftScreen(container); }

QWidget* createPosScreen(ProviderContainer& container) { return new PosScreen(container); }

QWidget* createHistoryScreen(ProviderContainer& container) { return new HistoryScreen(container); }

QWidget* createCustomersScreen(ProviderContainer& container) { return new CustomersScreen(container); }

QCoro::Task<void> showCloseShift(ProviderContainer& container, QWidget* context) {
    return showCloseShiftSheet(container, context);
}

// The close callback is given to the view first, and printing is then enabled on that same view,
// so the caller gets a view ready to place in a sheet.
QWidget* createShiftReportView(ProviderContainer& container, const ShiftReport& report,
                               std::function<void()> close) {
    auto* view = new ShiftReportView(report);
    view->setOnClose(std::move(close));
    enableShiftReportPrinting(view, container);
    return view;
}

// The arguments are passed to the update family's function in the reverse order, frame first.
void checkForUpdatesOnStartup(ProviderContainer& container, QWidget* frame) {
    runStartupUpdateCheck(frame, container);
}

}  // namespace savdix
