/*
 * A clickable tile for one cart line that keeps its own copy of the CartLine. It shows name and
 * price labels on the left, a QtyStepper, and a total in a fixed-width slot. The stepper's minus
 * and plus signals are forwarded unchanged, and a left-button release inside the tile emits
 * tapped. Name and price are elided to the labels' current widths, so elideName runs after
 * construction, after every resize and after each restyle. restyle rebuilds the stylesheet only
 * when AppColors::current() differs from `colors_`.
 */
#include "ui/pos/cart/cart_line_tile.h"

#include "core/format/number_text.h"
#include "core/theme/app_colors.h"
#include "ui/kit/qt_colors.h"
#include "ui/pos/cart/cart_texts.h"
#include "ui/pos/cart/qty_stepper.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace savdix {

CartLineTile::CartLineTile(CartLine line, QWidget* parent) : QFrame(parent), line_(std::move(line)) {
    setObjectName(QStringLiteral("cartLineTile"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 10, 8);
    row->setSpacing(10);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("cartLineName"));
    // The Ignored horizontal policy and a minimum width of 1 let these labels shrink below their
    // text, leaving room for the stepper and the total. elideName then shortens the text to fit.
    name_->setMinimumWidth(1);
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    price_ = new QLabel(linePriceText(line_), this);
    price_->setObjectName(QStringLiteral("cartLinePrice"));
    price_->setMinimumWidth(1);
    price_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name_);
    texts->addWidget(price_);
    row->addLayout(texts, 1);

    stepper_ = new QtyStepper(line_.quantity, this);
    row->addWidget(stepper_);

    // Set once from the copied line; new quantities arrive as new tiles, because CartPanel
    // rebuilds the tiles on each cart change.
    total_ = new QLabel(formatAmount(line_.lineTotal()), this);
    total_->setObjectName(QStringLiteral("cartLineTotal"));
    total_->setFixedWidth(totalWidth);
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(total_);

    connect(stepper_, &QtyStepper::minusClicked, this, &CartLineTile::minusClicked);
    connect(stepper_, &QtyStepper::plusClicked, this, &CartLineTile::plusClicked);
    restyle();
    elideName();
}

void CartLineTile::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release inside the tile counts, so a press dragged off the tile before release emits
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT tapped();
    }
    QFrame::mouseReleaseEvent(event);
}

void CartLineTile::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
    }
}

void CartLineTile::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    elideName();
}

// The width is clamped to at least 1 for a label not yet laid out, whose width is 0. The tooltip
// always holds the full name, however much of it is cut.
void CartLineTile::elideName() {
    const QFontMetrics metrics(name_->font());
    name_->setText(metrics.elidedText(line_.product.name, Qt::ElideRight, std::max(1, name_->width())));
    name_->setToolTip(line_.product.name);
    const QFontMetrics priceMetrics(price_->font());
    price_->setText(priceMetrics.elidedText(linePriceText(line_), Qt::ElideRight, std::max(1, price_->width())));
}

void CartLineTile::restyle() {
    const AppColors& c = AppColors::current();
    // The first call always styles unless the current colors equal the default-constructed
    // `colors_`.
    if (c == colors_) {
        return;  // a style sheet set here, not the palette, changed
    }
    colors_ = c;
    // %3 (ink) colours both the name and the total; the price uses the muted colour at a smaller
    // size.
    setStyleSheet(QStringLiteral("QFrame#cartLineTile { background: %1; border: 1px solid %2; border-radius: 14px; }"
                                 "QLabel { background: transparent; border: none; }"
                                 "QLabel#cartLineName { color: %3; font-size: 14px; font-weight: 600; }"
                                 "QLabel#cartLinePrice { color: %4; font-size: 12px; }"
                                 "QLabel#cartLineTotal { color: %3; font-size: 14px; font-weight: bold; }")
                      .arg(cssColor(c.surface), cssColor(c.line), cssColor(c.ink), cssColor(c.muted)));
    // The stylesheet changes font sizes and so the text metrics, so both texts are elided again.
    elideName();
}

}  // namespace savdix
