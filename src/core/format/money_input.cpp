/*
 * Turns the text of an edited money field into grouped whole-number text and reads its amount
 * back. Both go through the same ASCII-digit filter, so the grouping spaces never change the
 * amount read.
 */
#include "core/format/money_input.h"

#include "core/format/number_text.h"

namespace savdix {

namespace {
QString digitsOf(const QString& text) {
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        // Only ASCII digits: QChar::isDigit would also let Arabic-Indic and other digits in.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
        }
    }
    return digits;
}
}  // namespace

std::optional<MoneyEdit> formatMoneyEdit(const QString& editedText) {
    const QString digits = digitsOf(editedText);
    if (digits.isEmpty()) {
        return MoneyEdit{};
    }
    bool ok = false;
    // ok is false when the digits exceed the largest qint64, as twenty nines would. Leading zeros
    // are accepted, so "007" shows as "7".
    const qint64 value = digits.toLongLong(&ok, 10);
    if (!ok) {
        return std::nullopt;
    }
    MoneyEdit edit;
    edit.text = groupThousands(value);
    edit.caret = static_cast<int>(edit.text.size());
    return edit;
}

qint64 moneyFieldValue(const QString& text) {
    bool ok = false;
    const qint64 value = digitsOf(text).toLongLong(&ok, 10);
    return ok ? value : 0;
}

}  // namespace savdix
