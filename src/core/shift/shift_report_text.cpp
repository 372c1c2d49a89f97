/*
 * Renders the shift report rows as fixed-width printer lines, mapping each row kind to a
 * ReceiptLines call, then adds a printed-at line and paper feed.
 */
#include "core/shift/shift_report_text.h"

#include "core/receipt/receipt_lines.h"
#include "core/receipt/receipt_text.h"

namespace savdix {

QString buildShiftReportText(const ShiftReport& report, int paperWidth, const QDateTime& printedAt,
                             const QTimeZone& zone) {
    ReceiptLines out(receiptLineWidth(paperWidth));
    using Kind = ShiftReportRow::Kind;
    for (const ShiftReportRow& row : shiftReportRows(report, zone)) {
        switch (row.kind) {
            case Kind::badge:
                // The badge is centered and followed by a rule.
                out.center(row.label);
                out.rule();
                break;
            case Kind::field:
                out.lr(row.label, row.value);
                break;
            case Kind::divider:
                out.rule();
                break;
            case Kind::heading:
                // Headings are cut to the line width before they are added.
                out.add(row.label.left(out.width()));
                break;
            case Kind::placeholder:
                // The placeholder goes through lr with an empty label, so it is laid out like a
                // field value.
                out.lr(QString(), row.value);
                break;
        }
    }
    out.rule();
    // printedAt is converted to zone, like the report's other moments.
    out.lr(QStringLiteral("Chop etildi"),
           printedAt.toTimeZone(zone).toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    out.add(QString());
    out.add(QString());
    return out.text();
}

}  // namespace savdix
