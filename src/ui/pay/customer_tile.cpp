/*
 * A button that shows the chosen customer, or a prompt to choose one, with a person icon, a debt
 * line and a chevron. setCustomer stores the optional customer and rebuilds the texts through
 * retranslate, which also runs on a language change. restyle repaints the icons and the style
 * sheet from the current palette, but only when it differs from the colours last applied.
 */
#include "ui/pay/customer_tile.h"

#include "core/format/number_text.h"
#include "core/i18n/app_strings.h"
#include "core/theme/app_colors.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace savdix {

CustomerTile::CustomerTile(QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("customerTile"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    person_ = new QLabel(this);
    row->addWidget(person_);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("customerTileName"));
    debt_ = new QLabel(this);
    debt_->setObjectName(QStringLiteral("customerTileDebt"));
    texts->addWidget(name_);
    texts->addWidget(debt_);
    row->addLayout(texts, 1);
    chevron_ = new QLabel(this);
    row->addWidget(chevron_);
    for (QLabel* label : {person_, name_, debt_, chevron_}) {
        // The labels let mouse events through, so a press anywhere on the tile reaches the button
        // underneath.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    restyle();
    retranslate();
}

void CustomerTile::setCustomer(const std::optional<Customer>& customer) {
    customer_ = customer;
    retranslate();
}

void CustomerTile::retranslate() {
    name_->setText(customer_ ? customer_->name : L::t(QStringLiteral("select_customer")));
    // The debt line shows only for a positive balance. With no customer or no debt it is hidden
    // and keeps its old text.
    const bool owes = customer_ && customer_->debtBalance > 0;
    debt_->setVisible(owes);
    if (owes) {
        debt_->setText(L::t(QStringLiteral("current_debt")) + QStringLiteral(": ") +
                       formatAmount(customer_->debtBalance) + QStringLiteral(" ") + L::t(QStringLiteral("sum")));
    }
}

// The height never drops below 60 px and grows when the layout's labels and margins need more.
QSize CustomerTile::sizeHint() const { return {QPushButton::sizeHint().width(), std::max(60, layout()->sizeHint().height())}; }

void CustomerTile::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
    }
    QPushButton::changeEvent(event);
}

void CustomerTile::restyle() {
    const AppColors& c = AppColors::current();
    if (c == colors_) {
        return;  // the style of a child changed, not the palette
    }
    colors_ = c;
    // The glyphs are painted at the device pixel ratio so they stay sharp on scaled screens. They
    // are redrawn only here, so new colours reach them through restyle alone.
    person_->setPixmap(paintGlyph(Glyph::person, qColor(c.brand), 24, devicePixelRatioF()));
    chevron_->setPixmap(paintGlyph(Glyph::chevronRight, qColor(c.muted), 20, devicePixelRatioF()));
    setStyleSheet(QStringLiteral("QPushButton#customerTile { background: %1; border: 1px solid %2; border-radius: 14px; }"
                                 "QPushButton#customerTile:hover, QPushButton#customerTile:focus { border-color: %3; }"
                                 "QLabel#customerTileName { color: %4; font-size: 15px; font-weight: 600; background: transparent; }"
                                 "QLabel#customerTileDebt { color: %5; font-size: 13px; background: transparent; }")
                      .arg(cssColor(c.surface), cssColor(c.line), cssColor(c.brand), cssColor(c.ink),
                           dangerText(c).name()));
}

}  // namespace savdix
