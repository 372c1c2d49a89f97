/*
 * Builds the cart's cashier-facing strings by joining translated keys from L::t with amounts from
 * formatAmount and quantities from qtyFmt, so each figure is worded the same wherever it is shown.
 */
#include "ui/pos/cart/cart_texts.h"

#include "core/format/number_text.h"
#include "core/i18n/app_strings.h"
#include "core/models/cart_line.h"
#include "core/models/parked_cart.h"
#include "ui/pos/qty_format.h"

#include <QDateTime>

namespace savdix {

QString notEnoughStockText(const Product& product) {
    return L::t(QStringLiteral("not_enough_stock")) + QStringLiteral(" \u2014 ") + product.name +
           QStringLiteral(" (") + L::t(QStringLiteral("available")) + QStringLiteral(": ") +
           qtyFmt(product.stock) + QLatin1Char(' ') + product.unit + QLatin1Char(')');
}

QString linePriceText(const CartLine& line) {
    return formatAmount(line.product.discountedPrice()) + QStringLiteral(" so\u02BBm \u00D7 ") +
           qtyFmt(line.quantity) + QLatin1Char(' ') + line.product.unit;
}

QString cartTotalText(double total) { return formatAmount(total) + QStringLiteral(" so'm"); }

// A count of 0 (or below) shows only the translated word; 2 appends " (2)".
QString heldChipText(int heldCount) {
    QString text = L::t(QStringLiteral("waiting"));
    if (heldCount >= 1) {
        text += QStringLiteral(" (") + QString::number(heldCount) + QLatin1Char(')');
    }
    return text;
}

QString parkedCartSubtitle(const ParkedCart& cart) {
    QString text = QString::number(cart.itemCount()) + QStringLiteral(" mahsulot \u00B7 ") +
                   formatAmount(cart.total()) + QStringLiteral(" so\u02BBm");
    // The stored createdAt is read as ISO 8601 with milliseconds; an empty or unreadable string
    // gives an invalid QDateTime, and then the subtitle simply ends after the amount.
    const QDateTime at = QDateTime::fromString(cart.createdAt, Qt::ISODateWithMs);
    if (at.isValid()) {
        text += QStringLiteral("  \u00B7  ") + at.toString(QStringLiteral("HH:mm"));
    }
    return text;
}

}  // namespace savdix
