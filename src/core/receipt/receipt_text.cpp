/*
 * Renders a sale as receipt text at 32 or 42 columns. It prints a header with the title, receipt
 * number, date, cashier and till, then every item with quantity, price and any discount, the
 * totals, each payment with tendered cash and change, and a centred closing. Payment method codes
 * map to fixed words.
 */
#include "core/receipt/receipt_text.h"

#include "core/common/clock.h"
#include "core/format/date_text.h"
#include "core/format/number_text.h"
#include "core/receipt/receipt_lines.h"
#include "core/sales/payment_label.h"
#include "savdix/build_config.h"

#include <QDateTime>

#include <algorithm>

namespace savdix {

namespace {

QString amount(double value) {
    return formatWholeAmount(value);
}

QString payLabel(const SalePayment& payment) {
    const QString& method = payment.method;
    if (method == QLatin1String("mobile")) {
        // A mobile payment names its provider when one is set and not empty; otherwise it shows
        // the method word alone.
        if (payment.provider && !payment.provider->isEmpty()) {
            return QStringLiteral("Mobil ") + mobileProviderName(*payment.provider);
        }
        return QStringLiteral("Mobil");
    }
    if (method == QLatin1String("cash")) return QStringLiteral("Naqd");
    if (method == QLatin1String("card")) return QStringLiteral("Karta");
    if (method == QLatin1String("qr")) return QStringLiteral("QR");
    if (method == QLatin1String("credit")) return QStringLiteral("Qarz");
    if (method == QLatin1String("bonus")) return QStringLiteral("Bonus");
    if (method == QLatin1String("mixed")) return QStringLiteral("Aralash");
    // An unknown method code is printed as it stands.
    return method;
}

QString receiptDate(const QString& soldAt, const Clock* clock) {
    const QString shown = formatLocalDateTime(soldAt);
    // When soldAt gives no text, the receipt shows the current time, taken from the given clock
    // when there is one.
    if (!shown.isEmpty()) {
        return shown;
    }
    const QDateTime now = clock ? clock->localNow() : QDateTime::currentDateTime();
    return now.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

}  // namespace

int receiptLineWidth(int paperWidth) {
    // 58 mm paper holds 32 columns; every other width is treated as 80 mm, with 42 columns.
    return paperWidth == 58 ? 32 : 42;
}

QString buildReceiptText(const Sale& sale, const std::optional<QString>& subtitle,
                         const std::optional<QString>& cashierName, const QString& title,
                         const std::optional<QString>& terminalName, int paperWidth,
                         const Clock* clock) {
    const int width = receiptLineWidth(paperWidth);
    ReceiptLines out(width);

    out.center(title);
    // The subtitle is skipped when, trimmed, it equals the trimmed title, so the same name is not
    // printed twice.
    if (subtitle && subtitle->trimmed() != title.trimmed()) {
        out.center(*subtitle);
    }
    out.rule();
    const QString number = sale.receiptNumber ? QStringLiteral(" #") + *sale.receiptNumber : QString();
    out.lr(QStringLiteral("Chek") + number, receiptDate(sale.soldAt, clock));
    if (cashierName) {
        out.lr(QStringLiteral("Kassir"), *cashierName);
    }
    if (terminalName) {
        out.lr(QStringLiteral("Kassa"), *terminalName);
    }
    out.rule();

    for (const auto& item : sale.items) {
        out.add(item.name.left(width));
        const QString quantityAndPrice =
            formatReceiptQuantity(item.quantity) + QStringLiteral(" x ") + amount(item.unitPrice);
        if (item.discount > 0) {
            // The unit price after discount is derived from the line total: a quantity of 3 with a
            // total of 30000 shows 10000. A zero or negative quantity shows the list price instead
            // of dividing.
            const double effective =
                item.quantity > 0 ? item.lineTotal / item.quantity : item.unitPrice;
            // An empty right part puts quantity and price on a line of their own, so the discount
            // line can carry the line total.
            out.lr(quantityAndPrice, QString());
            out.lr(QStringLiteral("  chegirma -") + amount(item.discount) +
                       QStringLiteral(" \u2192 ") + amount(effective),
                   amount(item.lineTotal));
        } else {
            out.lr(quantityAndPrice, amount(item.lineTotal));
        }
    }
    out.rule();

    if (sale.discountTotal > 0) {
        out.lr(QStringLiteral("Chegirma"), QStringLiteral("-") + amount(sale.discountTotal));
    }
    if (sale.vatTotal > 0) {
        out.lr(QStringLiteral("QQS"), amount(sale.vatTotal));
    }
    out.lr(QStringLiteral("JAMI"), amount(sale.total) + QStringLiteral(" som"));
    out.rule();

    for (const auto& payment : sale.payments) {
        out.lr(payLabel(payment), amount(payment.amount));
        // Tendered cash and change are shown only for cash payments with a positive tendered
        // amount.
        if (payment.method == QLatin1String("cash") && payment.tendered && *payment.tendered > 0) {
            out.lr(QStringLiteral("Olingan"), amount(*payment.tendered));
            out.lr(QStringLiteral("Qaytim"), amount(payment.change));
        }
    }
    out.rule();

    const QString thanks = QStringLiteral("Xaridingiz uchun rahmat!");
    // These lines are centred by hand; blanks() turns a negative count into no blanks when the
    // text is wider than the line.
    out.add(ReceiptLines::blanks((width - thanks.size()) / 2) + thanks);
    const QString site = QString::fromUtf8(build::vendorSite);
    out.add(ReceiptLines::blanks((width - site.size()) / 2) + site);
    out.add(QString());
    out.add(QString());
    return out.text();
}

}  // namespace savdix
