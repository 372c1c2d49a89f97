#include "core/format/number_text.h"

#include <cmath>

namespace savdix {

namespace {

// Inserts the separator between groups of three in a run of plain digits; a null separator
// leaves them ungrouped.
QString groupDigits(const QString& digits, QChar separator) {
    if (separator.isNull()) {
        return digits;
    }
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const qsizetype lead = digits.size() % 3;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (i - lead) % 3 == 0) {
            out.append(separator);
        }
        out.append(digits.at(i));
    }
    return out;
}

// "1234.500" → ("1234", "5"): the fixed-point text of |value| with the fraction's trailing
// zeros removed. Fixed notation keeps large values out of exponent form.
struct FixedParts {
    bool negative = false;
    QString whole;
    QString fraction;
};

FixedParts fixedParts(double value, int decimals) {
    QString text = QString::number(std::abs(value), 'f', decimals);
    FixedParts parts;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    parts.whole = point < 0 ? text : text.left(point);
    parts.fraction = point < 0 ? QString() : text.mid(point + 1);
    while (parts.fraction.endsWith(QLatin1Char('0'))) {
        parts.fraction.chop(1);
    }
    // A value that rounds to zero has no sign: -0.0001 is written "0", not "-0".
    const bool zero = parts.fraction.isEmpty() && parts.whole.count(QLatin1Char('0')) == parts.whole.size();
    parts.negative = std::signbit(value) && !zero;
    return parts;
}

QString nonFinite(double value) {
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    return value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
}

QString formatGrouped(double value, int decimals, QChar groupSeparator, QChar decimalMark) {
    if (!std::isfinite(value)) {
        return nonFinite(value);
    }
    const FixedParts parts = fixedParts(value, decimals);
    QString out;
    if (parts.negative) {
        out.append(QLatin1Char('-'));
    }
    out.append(groupDigits(parts.whole, groupSeparator));
    if (!parts.fraction.isEmpty()) {
        out.append(decimalMark);
        out.append(parts.fraction);
    }
    return out;
}

}  // namespace

QString formatAmount(double value) {
    return formatGrouped(value, 3, noBreakSpace, QLatin1Char(','));
}

QString formatWholeAmount(double value) {
    if (!std::isfinite(value)) {
        return nonFinite(value);
    }
    // std::round takes halves away from zero; fixed notation of the rounded value has no
    // fraction left.
    return formatGrouped(std::round(value), 0, noBreakSpace, QLatin1Char(','));
}

QString formatAmountEn(double value) {
    return formatGrouped(value, 3, QLatin1Char(','), QLatin1Char('.'));
}

QString formatQuantity(double value) {
    return formatGrouped(value, 3, QChar(), QLatin1Char('.'));
}

QString formatReceiptQuantity(double value) { return formatQuantity(value); }

QString groupThousands(qint64 value, QChar separator) {
    if (value < 0) {
        // Through the unsigned magnitude, so that the smallest qint64 has a text too.
        const quint64 magnitude = 0 - static_cast<quint64>(value);
        return QLatin1Char('-') + groupDigits(QString::number(magnitude), separator);
    }
    return groupDigits(QString::number(value), separator);
}

}  // namespace savdix
