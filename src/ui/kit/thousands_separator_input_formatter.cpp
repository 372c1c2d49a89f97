#include "ui/kit/thousands_separator_input_formatter.h"

#include "core/format/money_input.h"

#include <QLineEdit>

namespace savdix {

QValidator::State ThousandsSeparatorInputFormatter::validate(QString& input, int& pos) const {
    const auto edit = formatMoneyEdit(input);
    if (!edit) {
        return Invalid;
    }
    input = edit->text;
    pos = edit->caret;
    // Empty is acceptable too: a cleared field must still report Enter and editing finished.
    return Acceptable;
}

ThousandsSeparatorInputFormatter* ThousandsSeparatorInputFormatter::attach(QLineEdit* field) {
    auto* formatter = new ThousandsSeparatorInputFormatter(field);
    field->setValidator(formatter);
    field->setInputMethodHints(field->inputMethodHints() | Qt::ImhDigitsOnly);
    return formatter;
}

}  // namespace savdix
