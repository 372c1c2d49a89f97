/*
 * Gives a ShiftReportView a print action that formats the view's current report as text for the
 * printer provider's paper width, stamped with the environment clock's UTC time, and sends it to
 * the receipt printer. The view's print button is disabled for the whole run, and a QPointer lets
 * the coroutine stop quietly if the view is destroyed while printing.
 */
#include "ui/shift/shift_report_printing.h"

#include "core/providers/provider_container.h"
#include "core/receipt/receipt_providers.h"
#include "core/shift/shift_report_text.h"
#include "ui/kit/app_snack.h"
#include "ui/shift/shift_report_view.h"

#include <QPointer>

namespace savdix {

namespace {

constexpr Argb failureRed = 0xFFDC2626;

QCoro::Task<void> printReport(QPointer<ShiftReportView> view, ProviderContainer& container) {
    // Disables the print button; only the branch below where the view still exists enables it
    // again.
    view->setPrinting(true);
    const int paperWidth = container.read(printerProvider)->state().paperWidth;
    const QString text = buildShiftReportText(view->report(), paperWidth,
                                              container.environment().clock->utcNow());
    std::shared_ptr<ReceiptPrintTarget> printer;
    // Reading the printer provider can throw; the exception is swallowed, the pointer stays null,
    // printed stays false and the failure snack is shown.
    try {
        printer = container.read(receiptPrinterProvider);
    } catch (const std::exception&) {
        // No printer in this environment: reported below like a failed print.
    }
    bool printed = false;
    if (printer) {
        printed = co_await printer->printTextDirect(text);
    }
    if (!view) {
        co_return;
    }
    view->setPrinting(false);
    if (printed) {
        showAppSnack(view, QStringLiteral("Hisobot chop etishga yuborildi"));
    } else {
        showAppSnack(view,
                     QStringLiteral("Chop etib boʻlmadi \u2014 printer ulanganini tekshiring"),
                     failureRed, Glyph::error);
    }
}

}  // namespace

void enableShiftReportPrinting(ShiftReportView* view, ProviderContainer& container) {
    QPointer<ShiftReportView> guarded = view;
    // The container is captured by reference, so it must outlive the view; clicks after the view
    // is destroyed do nothing.
    view->setOnPrint([guarded, &container] {
        if (guarded) {
            printReport(guarded, container);
        }
    });
}

}  // namespace savdix
