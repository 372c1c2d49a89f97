/*
 * Implements QtyEntry's typing rules on one string. Each tap checks its rule first and, when it
 * refuses, returns false without touching text_, which lets the keypad skip redrawing.
 */
#include "ui/pos/cart/qty_entry.h"

#include "core/models/product.h"

#include <array>

namespace savdix {

bool QtyEntry::allowsDecimals(const Product& product) {
    static const std::array<QString, 5> partUnits = {QStringLiteral("kg"), QStringLiteral("g"),
                                                     QStringLiteral("l"), QStringLiteral("m"),
                                                     QStringLiteral("m2")};
    if (product.isWeighted) {
        return true;
    }
    for (const QString& unit : partUnits) {
        if (product.unit == unit) {
            return true;
        }
    }
    return false;
}

bool QtyEntry::tapDigit(int digit) {
    // With seven characters typed, e.g. "1234567", further digits are refused.
    if (digit < 0 || digit > 9 || text_.size() >= maxLength) {
        return false;
    }
    const QChar c(static_cast<char16_t>(u'0' + digit));
    // A lone "0" is replaced, so 0 then 5 gives "5"; "0." is not a lone zero, so 5 gives "0.5".
    if (text_ == QStringLiteral("0")) {
        text_ = c;
    } else {
        text_ += c;
    }
    return true;
}

bool QtyEntry::tapDot() {
    // The limit is one below maxLength so a digit can still follow the point: "123456" refuses it,
    // "12345" becomes "12345.".
    if (!decimalsAllowed_ || text_.contains(QLatin1Char('.')) || text_.size() >= maxLength - 1) {
        return false;
    }
    text_ = text_.isEmpty() ? QStringLiteral("0.") : text_ + QLatin1Char('.');
    return true;
}

bool QtyEntry::backspace() {
    if (text_.isEmpty()) {
        return false;
    }
    text_.chop(1);
    return true;
}

// "12." reads as 12 and "0" as 0; the keypad removes the line for a zero quantity.
std::optional<double> QtyEntry::value() const {
    if (text_.isEmpty()) {
        return std::nullopt;
    }
    QString digits = text_;
    if (digits.endsWith(QLatin1Char('.'))) {
        digits.chop(1);
    }
    // Only digits and one point ever enter, so the text always reads as a number.
    return digits.toDouble();
}

}  // namespace savdix
