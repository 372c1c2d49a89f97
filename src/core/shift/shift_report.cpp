/*
 * Turns a ShiftReport into display rows: identity fields, sales totals, per-payment amounts, cash
 * figures and, on a closed shift with counted cash, the difference. shiftReportOf seeds a report
 * from a shift and session, and the caller fills in the summary and closing fields before
 * shiftReportRows reads them. The order rows are pushed here is the order they are shown.
 */
#include "core/shift/shift_report.h"

#include "core/format/number_text.h"
#include "core/i18n/app_strings.h"

#include <cmath>

namespace savdix {

namespace {

using Row = ShiftReportRow;

// Amounts use formatAmountEn followed by the fixed currency word.
QString som(double amount) { return formatAmountEn(amount) + QStringLiteral(" soʻm"); }

// The translated currency word follows two amounts of the report; every other one is "soʻm".
QString sum(double amount) { return formatAmountEn(amount) + QLatin1Char(' ') + L::t(QStringLiteral("sum")); }

// The moment is converted to zone first, so a server time in UTC comes out as local wall time.
QString dateTime(const QDateTime& moment, const QTimeZone& zone) {
    return moment.toTimeZone(zone).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

Row field(QString label, QString value, Row::Tone tone = Row::Tone::normal, bool bold = false) {
    return Row{Row::Kind::field, std::move(label), std::move(value), tone, bold};
}

Row divider() { return Row{Row::Kind::divider, {}, {}, Row::Tone::normal, false}; }

}  // namespace

std::optional<double> ShiftReport::difference() const {
    if (!countedCash) {
        return std::nullopt;
    }
    const double raw = *countedCash - summary.expectedCash;
    // Rounding to thousandths drops floating-point noise. Counted 100000 against expected
    // 99999.9996 gives 0.0004, which rounds to 0 and shows as exact.
    const double shown = std::round(raw * 1000.0) / 1000.0;
    // Rounding a tiny negative gives -0.0, which compares equal to 0, so it is replaced with a
    // plain 0.0.
    return shown == 0 ? 0.0 : shown;  // no "-0"
}

ShiftReport shiftReportOf(const Shift& shift, const std::optional<PosSession>& session) {
    ShiftReport report;
    report.openingCash = shift.openingCash;
    report.openedAt = shift.openedAt;
    // Without a session the names stay empty. The rows then fall back to "Kassir" and "Kassa", and
    // the branch stays blank.
    if (session) {
        report.cashierName = session->userName;
        report.terminalName = session->terminalName;
        report.branchName = session->branchName.value_or(QString());
    }
    return report;
}

QString paymentMethodLabel(const QString& method) {
    if (method == QLatin1String("cash")) return L::t(QStringLiteral("pay_cash"));
    if (method == QLatin1String("card")) return L::t(QStringLiteral("pay_card"));
    if (method == QLatin1String("mobile")) return L::t(QStringLiteral("pay_mobile"));
    if (method == QLatin1String("qr")) return QStringLiteral("QR");
    if (method == QLatin1String("credit")) return L::t(QStringLiteral("pay_credit"));
    return method;
}

std::vector<ShiftReportRow> shiftReportRows(const ShiftReport& report, const QTimeZone& zone) {
    const ShiftSummary& s = report.summary;
    std::vector<Row> rows;

    rows.push_back(Row{Row::Kind::badge,
                       report.closed ? QStringLiteral("Z-HISOBOT · smena yopildi")
                                     : QStringLiteral("X-HISOBOT · oraliq"),
                       {}, report.closed ? Row::Tone::normal : Row::Tone::brand, true});

    rows.push_back(field(QStringLiteral("Kassir"),
                         report.cashierName.isEmpty() ? QStringLiteral("Kassir") : report.cashierName));
    rows.push_back(field(QStringLiteral("Kassa"),
                         report.terminalName.isEmpty() ? QStringLiteral("Kassa") : report.terminalName));
    rows.push_back(field(QStringLiteral("Filial"), report.branchName));
    // An opening moment that is absent or invalid is left out rather than printed as an empty
    // date.
    if (report.openedAt && report.openedAt->isValid()) {
        rows.push_back(field(QStringLiteral("Ochildi"), dateTime(*report.openedAt, zone)));
    }
    if (report.closed && report.closedAt && report.closedAt->isValid()) {
        rows.push_back(field(QStringLiteral("Yopildi"), dateTime(*report.closedAt, zone)));
    }

    rows.push_back(divider());
    rows.push_back(field(QStringLiteral("Cheklar soni"), QString::number(s.salesCount)));
    rows.push_back(field(L::t(QStringLiteral("total_sales")), sum(s.totalSales)));
    // Refund rows appear only when there were refunds. Their amount is prefixed with U+2212, the
    // minus sign, rather than a hyphen.
    if (s.refundCount > 0) {
        rows.push_back(field(QStringLiteral("Qaytarishlar"), QString::number(s.refundCount)));
        rows.push_back(field(QStringLiteral("Qaytarish summasi"),
                             QChar(0x2212) + som(s.refundTotal), Row::Tone::danger));
    }
    // Net sales is computed here as total sales less refunds, not read from the summary.
    rows.push_back(field(QStringLiteral("Sof savdo"), som(s.totalSales - s.refundTotal),
                         Row::Tone::normal, true));

    rows.push_back(divider());
    rows.push_back(Row{Row::Kind::heading, L::t(QStringLiteral("payment_types")), {},
                       Row::Tone::normal, true});
    // An empty payment breakdown shows a dash placeholder so that the section is never blank.
    if (s.byPayment.empty()) {
        rows.push_back(Row{Row::Kind::placeholder, {}, QStringLiteral("\u2014"), Row::Tone::normal, false});
    }
    // Payment rows follow the iteration order of byPayment.
    for (const auto& [method, amount] : s.byPayment) {
        rows.push_back(field(paymentMethodLabel(method), som(amount)));
    }

    rows.push_back(divider());
    rows.push_back(field(QStringLiteral("Boshlangʻich kassa"), som(report.openingCash)));
    rows.push_back(field(L::t(QStringLiteral("cash_net")), sum(s.cashSales)));
    rows.push_back(field(QStringLiteral("Kutilgan kassa"), som(s.expectedCash), Row::Tone::brand, true));

    // Counted cash and the difference appear only on a closed report that has a counted amount,
    // because difference() is empty otherwise.
    if (report.closed) {
        if (const auto difference = report.difference()) {
            rows.push_back(divider());
            rows.push_back(field(QStringLiteral("Sanab olingan naqd"), som(*report.countedCash)));
            // A shortage is danger, a surplus is warning and an exact count is success. Counted
            // 95000 against expected 100000 gives -5000 in danger.
            const Row::Tone tone = *difference < 0   ? Row::Tone::danger
                                   : *difference > 0 ? Row::Tone::warning
                                                     : Row::Tone::success;
            // Only a zero or positive difference gets an explicit "+"; a negative one gets no
            // added prefix.
            const QString sign = *difference >= 0 ? QStringLiteral("+") : QString();
            rows.push_back(field(QStringLiteral("Farq"), sign + som(*difference), tone, true));
        }
    }
    return rows;
}

}  // namespace savdix
