/*
 * Builds the money input. The thousands-separator formatter is attached to the line edit itself,
 * and a muted label that ignores the mouse floats over the right edge. placeSuffix pins that label
 * again on every suffix change and every resize, and it sets the text margin from the label's
 * width.
 */
#include "ui/pay/money_field.h"

#include "core/format/money_input.h"
#include "ui/kit/style_roles.h"
#include "ui/kit/thousands_separator_input_formatter.h"

#include <QLabel>

namespace savdix {

MoneyField::MoneyField(QWidget* parent) : QLineEdit(parent) {
    ThousandsSeparatorInputFormatter::attach(this);
    suffix_ = new QLabel(this);
    setRole(suffix_, role::muted);
    suffix_->setAttribute(Qt::WA_TransparentForMouseEvents);
    suffix_->hide();
}

void MoneyField::setSuffix(const QString& text) {
    suffix_->setText(text);
    suffix_->setVisible(!text.isEmpty());
    placeSuffix();
}

// moneyFieldValue converts the grouped text to its value, which is then widened to double for the
// payment rules.
double MoneyField::amount() const { return static_cast<double>(moneyFieldValue(text())); }

void MoneyField::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    placeSuffix();
}

void MoneyField::placeSuffix() {
    const int gap = 14;
    if (suffix_->isHidden()) {
        setTextMargins(0, 0, 0, 0);
        return;
    }
    suffix_->adjustSize();
    const QSize size = suffix_->sizeHint();
    // The label sits 14 pixels in from the right edge and is centred vertically; adjustSize runs
    // first so that its size hint matches the current text.
    suffix_->move(width() - gap - size.width(), (height() - size.height()) / 2);
    // The right margin is the label's width plus half the gap; for example, a label 30 pixels wide
    // gives a margin of 37.
    setTextMargins(0, 0, size.width() + gap / 2, 0);
}

}  // namespace savdix
