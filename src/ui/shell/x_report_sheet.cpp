/*
 * Shows the X report of the open shift. It builds a report from the shift and the current session,
 * fills in the summary from the shift repository's local summary, and opens the report in a sheet
 * through the dialog service. With no shift, or when the summary fails, it shows a snack instead.
 */
#include "ui/shell/x_report_sheet.h"

#include "core/auth/auth_providers.h"
#include "core/shift/shift_providers.h"
#include "core/shift/shift_report.h"
#include "core/theme/app_colors.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/dialog_providers.h"
#include "ui/shell/screen_hooks.h"

#include <QPointer>
#include <QWidget>

namespace savdix {

QCoro::Task<void> showXReport(ProviderContainer& container, QWidget* context) {
    // After the await, this guard tells whether the calling widget still exists before it is used
    // again.
    QPointer<QWidget> guard(context);
    const ShiftState state = container.read(shiftProvider)->state();
    if (!state.shift) {
        showAppSnack(context, QStringLiteral("Ochiq smena yoʻq"));
        co_return;
    }
    const std::optional<PosSession> session = container.read(authProvider)->state().session;
    const std::shared_ptr<ShiftRepository> shifts = container.read(shiftRepoProvider);
    ShiftReport report = shiftReportOf(*state.shift, session);
    try {
        report.summary = co_await shifts->localSummary(state.shift->id, state.shift->openingCash);
    } catch (...) {
        if (guard) {
            showAppSnack(context, QStringLiteral("Hisobotni tayyorlab boʻlmadi"), AppColors::current().danger,
                         Glyph::error);
        }
        co_return;
    }
    if (!guard) {
        co_return;
    }

    const std::shared_ptr<DialogService> dialogs = container.read(dialogServiceProvider);
    const ModalOptions options = ModalOptions::named(QStringLiteral("xReportSheet"));
    // The report is captured by reference and lives in this coroutine's frame, which persists
    // while the sheet below is awaited.
    auto build = [&container, &report](ModalResult<ModalClosed> result) {
        return createShiftReportView(container, report, [result] { result.dismiss(); });
    };
    co_await dialogs->sheet<ModalClosed>(guard.data(), options, build);
}

}  // namespace savdix
