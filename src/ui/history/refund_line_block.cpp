/*
 * One sale line on the refund screen. The constructor lays out the name, quantity times price, a
 * returned line, the line total, a fully-refunded tag, and a stepper row with minus, the remaining
 * count, plus and the line's refund. The block keeps its SaleItem and only emits stepped(id, ±1)
 * from the buttons. render reads every figure from the RefundPlan it is given and sets texts,
 * visibility, enabled state and colours, so the owner must call render again after each step.
 */
#include "ui/history/refund_line_block.h"

#include "core/format/number_text.h"
#include "core/i18n/app_strings.h"
#include "core/sales/refund_plan.h"
#include "core/theme/app_colors.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace savdix {

namespace {
// Formats an amount with the currency suffix for prices and totals. The suffix is fixed text and
// does not go through L::t.
QString soum(double amount) { return formatAmount(amount) + QStringLiteral(" soʻm"); }
}  // namespace

// position goes into every child's object name; for example, position 3 gives "lineMinus3" and
// "lineRefund3".
RefundLineBlock::RefundLineBlock(SaleItem line, int position, QWidget* parent)
    : QWidget(parent), line_(std::move(line)) {
    setObjectName(QStringLiteral("refundLine%1").arg(position));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    auto* top = new QHBoxLayout();
    top->setSpacing(12);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    name_ = new QLabel(line_.name, this);
    name_->setObjectName(QStringLiteral("lineName%1").arg(position));
    name_->setWordWrap(true);
    texts->addWidget(name_);
    quantity_ = new QLabel(this);
    quantity_->setObjectName(QStringLiteral("lineQuantity%1").arg(position));
    texts->addWidget(quantity_);
    returned_ = new QLabel(this);
    returned_->setObjectName(QStringLiteral("lineReturned%1").arg(position));
    texts->addWidget(returned_);
    top->addLayout(texts, 1);
    auto* right = new QVBoxLayout();
    right->setSpacing(2);
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("lineTotal%1").arg(position));
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(total_);
    fully_ = new QLabel(this);
    fully_->setObjectName(QStringLiteral("lineFully%1").arg(position));
    fully_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(fully_);
    right->addStretch(1);
    top->addLayout(right);
    column->addLayout(top);

    stepper_ = new QWidget(this);
    auto* steps = new QHBoxLayout(stepper_);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(8);
    remainingLabel_ = new QLabel(stepper_);
    steps->addWidget(remainingLabel_);
    minus_ = new QToolButton(stepper_);
    minus_->setObjectName(QStringLiteral("lineMinus%1").arg(position));
    remaining_ = new QLabel(stepper_);
    remaining_->setObjectName(QStringLiteral("lineRemaining%1").arg(position));
    remaining_->setAlignment(Qt::AlignCenter);
    remaining_->setMinimumWidth(44);
    plus_ = new QToolButton(stepper_);
    plus_->setObjectName(QStringLiteral("linePlus%1").arg(position));
    for (QToolButton* button : {minus_, plus_}) {
        button->setFixedSize(stepSize, stepSize);
        button->setIconSize(QSize(18, 18));
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::TabFocus);
    }
    // The plus keeps its place while it is hidden, so the figures do not jump.
    QSizePolicy keep = plus_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    plus_->setSizePolicy(keep);
    steps->addWidget(minus_);
    steps->addWidget(remaining_);
    steps->addWidget(plus_);
    steps->addStretch(1);
    refund_ = new QLabel(stepper_);
    refund_->setObjectName(QStringLiteral("lineRefund%1").arg(position));
    refund_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    steps->addWidget(refund_);
    column->addWidget(stepper_);

    // The block only reports the step; it changes neither the plan nor its own figures.
    connect(minus_, &QToolButton::clicked, this, [this] { Q_EMIT stepped(line_.id, -1); });
    connect(plus_, &QToolButton::clicked, this, [this] { Q_EMIT stepped(line_.id, 1); });
}

// An enabled button gets the brand icon on the soft brand colour; a disabled one gets a muted icon
// on the background colour.
void RefundLineBlock::styleStep(QToolButton* button, bool enabled, Glyph glyph) {
    const AppColors& c = AppColors::current();
    button->setEnabled(enabled);
    button->setIcon(glyphIcon(glyph, qColor(enabled ? c.brand : c.muted), 18));
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 10px; }")
                              .arg(cssColor(enabled ? c.brandSoft : c.bg)));
}

// All styles are rebuilt on each call, so a theme change shows on the next render.
void RefundLineBlock::render(const RefundPlan& plan, bool refundAllowed, bool editable) {
    const AppColors& c = AppColors::current();
    const QString danger = dangerText(c).name();
    const QString muted = qColor(c.muted).name();
    name_->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; color: %1;").arg(qColor(c.ink).name()));
    quantity_->setText(formatAmount(line_.quantity) + QStringLiteral(" × ") + soum(line_.unitPrice));
    quantity_->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(muted));

    const double returned = plan.returned(line_);
    // The returned line is hidden until part of this line has been returned.
    returned_->setVisible(returned > 0);
    returned_->setText(L::t(QStringLiteral("refunded_word")) + QStringLiteral(": ") + formatAmount(returned) +
                       QStringLiteral(" · ") + formatAmount(plan.refundedAmount(line_)) + QLatin1Char(' ') +
                       L::t(QStringLiteral("sum")));
    returned_->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(danger));

    // A fully returned line has its total muted and struck through, and the fully-refunded tag is
    // shown.
    const bool fully = plan.fullyReturned(line_);
    total_->setText(soum(line_.lineTotal));
    total_->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold; color: %1; %2")
                              .arg(fully ? muted : qColor(c.ink).name(),
                                   fully ? QStringLiteral("text-decoration: line-through;") : QString()));
    fully_->setVisible(fully);
    fully_->setText(L::t(QStringLiteral("fully_refunded_short")));
    fully_->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(danger));

    const double returnable = plan.returnable(line_);
    // The stepper shows only when refunds are allowed and the plan still leaves something
    // returnable.
    stepper_->setVisible(refundAllowed && returnable > 0);
    const double remaining = plan.remaining(line_);
    remainingLabel_->setText(L::t(QStringLiteral("remaining_label")) + QLatin1Char(':'));
    remainingLabel_->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(muted));
    remaining_->setText(formatAmount(remaining));
    remaining_->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: %1;").arg(qColor(c.ink).name()));
    // Example with returnable 3: at remaining 3 the plus hides (its space is kept) and the minus
    // is enabled; at remaining 2 both show; at remaining 0 the minus is disabled. Both buttons are
    // disabled when the block is not editable.
    styleStep(minus_, editable && remaining > 0, Glyph::minus);
    styleStep(plus_, editable, Glyph::plus);
    plus_->setVisible(remaining < returnable);
    // The money this line adds to the refund, as computed by the plan.
    refund_->setText(soum(plan.lineRefund(line_)));
    refund_->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold; color: %1;").arg(qColor(c.brand).name()));
}

}  // namespace savdix
