/*
 * Builds the stepper as a fixed-size row of a minus button, a centred quantity label and a plus
 * button, and passes the two buttons' clicks on as its own signals. All colours come from
 * AppColors::current() through one style sheet and two tinted icons. restyle runs once from the
 * constructor and again on each palette change, but rebuilds only when the palette differs from
 * the copy kept in colors_.
 */
#include "ui/pos/cart/qty_stepper.h"

#include "core/theme/app_colors.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/pos/qty_format.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace savdix {

namespace {

// Both step buttons share this setup. NoFocus keeps a click from pulling the keyboard focus away
// from whatever widget holds it.
QToolButton* stepButton(QWidget* parent, const QString& name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(QtyStepper::buttonWidth, QtyStepper::buttonHeight);
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

QtyStepper::QtyStepper(double quantity, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("qtyStepper"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    minus_ = stepButton(this, QStringLiteral("stepperMinus"));
    // The label shows the quantity as qtyFmt writes it and is set only here, so the stepper shows
    // the value it was built with.
    quantity_ = new QLabel(qtyFmt(quantity), this);
    quantity_->setObjectName(QStringLiteral("stepperQty"));
    quantity_->setAlignment(Qt::AlignCenter);
    quantity_->setMinimumWidth(quantityMinWidth);
    plus_ = stepButton(this, QStringLiteral("stepperPlus"));
    row->addWidget(minus_);
    row->addWidget(quantity_);
    row->addWidget(plus_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(minus_, &QToolButton::clicked, this, &QtyStepper::minusClicked);
    connect(plus_, &QToolButton::clicked, this, &QtyStepper::plusClicked);
    restyle();
}

void QtyStepper::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
    }
}

void QtyStepper::restyle() {
    const AppColors& c = AppColors::current();
    if (c == colors_) {
        return;  // a style sheet set here, not the palette, changed
    }
    // The palette is recorded before the style sheet is set. A change event raised by
    // setStyleSheet that re-enters restyle then finds the palette unchanged and returns.
    colors_ = c;
    setStyleSheet(QStringLiteral("QFrame#qtyStepper { background: %1; border-radius: 12px; }"
                                 "QLabel#stepperQty { color: %2; font-size: 15px; font-weight: bold;"
                                 " background: transparent; }"
                                 "QToolButton { border: none; border-radius: 12px; background: transparent; }"
                                 "QToolButton:pressed { background: %3; }")
                      .arg(cssColor(c.brandSoft), cssColor(c.ink), cssColor(c.line)));
    // Icons are not covered by the style sheet, so they are tinted again here with the new brand
    // colour.
    minus_->setIcon(glyphIcon(Glyph::minus, qColor(c.brand)));
    plus_->setIcon(glyphIcon(Glyph::plus, qColor(c.brand)));
}

}  // namespace savdix
