#pragma once

#include <QString>

#include <optional>

namespace savdix {

// What a money field shows after an edit: the text and where the caret goes.
struct MoneyEdit {
    QString text;
    int caret = 0;

    bool operator==(const MoneyEdit&) const = default;
};

// The rule of every money field: keep only the digits 0-9 of the edited text and show them as
// a whole number grouped in threes with no-break spaces, caret at the end; no digits gives an
// empty field. Nothing when the digits do not fit a 64-bit integer: the field keeps its old
// text. Only whole so'm can be typed, so a pasted "12 500,75" becomes "1 250 075".
std::optional<MoneyEdit> formatMoneyEdit(const QString& editedText);

// The amount a money field holds: its digits read as a whole number; 0 for no digits (or for
// digits beyond 64 bits, which the field never shows).
qint64 moneyFieldValue(const QString& text);

}  // namespace savdix
