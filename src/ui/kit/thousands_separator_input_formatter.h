#pragma once

#include <QValidator>

class QLineEdit;

namespace savdix {

// The input filter of every money field: after each edit the field shows only the whole number
// its digits make, grouped in threes with no-break spaces, caret at the end. An edit whose
// digits do not fit 64 bits is refused and the field keeps its text. The rule itself lives in
// core (formatMoneyEdit); QLineEdit applies a validator's rewritten text and caret, and undoes an
// edit the validator calls invalid.
class ThousandsSeparatorInputFormatter : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;

    // Gives the field its own formatter (owned by the field) and a digits keyboard hint.
    static ThousandsSeparatorInputFormatter* attach(QLineEdit* field);
};

}  // namespace savdix
