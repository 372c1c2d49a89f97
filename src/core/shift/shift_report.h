#pragma once

#include "core/auth/auth_state.h"
#include "core/models/shift.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <vector>

namespace savdix {

// What the shift report (X while the shift is open, Z once it is closed) is made of. The same
// rows are drawn on screen and printed on the receipt printer.
struct ShiftReport {
    ShiftSummary summary;
    double openingCash = 0;
    QString cashierName;   // the signed-in cashier; "Kassir" when there is none
    QString terminalName;  // "Kassa" when there is none
    QString branchName;
    std::optional<QDateTime> openedAt;
    bool closed = false;  // Z report
    std::optional<QDateTime> closedAt;
    std::optional<double> countedCash;

    // Counted minus expected cash, at the precision the report writes (a few thousandths of a
    // so'm of floating-point noise are no shortage). Nothing without a counted amount.
    std::optional<double> difference() const;
};

// The report of a shift of this till, before its summary is filled in: the shift's opening
// cash and moment (kept even after the shift is closed) and the session's names.
ShiftReport shiftReportOf(const Shift& shift, const std::optional<PosSession>& session);

// One line of the report, top to bottom.
struct ShiftReportRow {
    enum class Kind {
        badge,        // label: "X-HISOBOT · oraliq" or "Z-HISOBOT · smena yopildi"
        field,        // label on the left, value on the right
        divider,
        heading,      // label only, bold and muted
        placeholder,  // value only ("—"), muted
    };
    enum class Tone { normal, brand, danger, warning, success };

    Kind kind = Kind::field;
    QString label;
    QString value;
    Tone tone = Tone::normal;
    bool bold = false;

    bool operator==(const ShiftReportRow&) const = default;
};

// The rows of a report. Amounts are written in the English (United States) pattern; times in
// local time of `zone` as "dd.MM.yyyy HH:mm" (a moment from the server arrives in UTC).
std::vector<ShiftReportRow> shiftReportRows(const ShiftReport& report,
                                            const QTimeZone& zone = QTimeZone::systemTimeZone());

// The label of a payment method in the report: the known ones translated, "qr" as "QR", any
// other key as it is.
QString paymentMethodLabel(const QString& method);

}  // namespace savdix
