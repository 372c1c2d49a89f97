/*
 * Builds the body of the refund question: a wrapped sentence from question() above a Cancel and
 * Refund pair. Cancel calls dismiss on the ModalResult<bool> and Refund calls done(true). Refund
 * is the default button, and its colours are read from the current theme once, at construction.
 */
#include "ui/history/refund_confirm_dialog.h"

#include "core/format/number_text.h"
#include "core/i18n/app_strings.h"
#include "core/theme/app_colors.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/style_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace savdix {

// Joins translated pieces in a fixed order: the formatted amount, the currency word, the refund
// phrase, the kinds count in parentheses, then the restored-stock sentence and a full stop. The
// word order stays the same in every language, and kinds is printed exactly as given.
QString RefundConfirmDialog::question(double refundTotal, int kinds) {
    return formatAmount(refundTotal) + QLatin1Char(' ') + L::t(QStringLiteral("sum")) + QLatin1Char(' ') +
           L::t(QStringLiteral("will_refund")) + QStringLiteral(" (") + QString::number(kinds) + QLatin1Char(' ') +
           L::t(QStringLiteral("kinds")) + QStringLiteral("). ") + L::t(QStringLiteral("restored_stock")) +
           QLatin1Char('.');
}

RefundConfirmDialog::RefundConfirmDialog(double refundTotal, int kinds, ModalResult<bool> result, QWidget* parent)
    : QWidget(parent), result_(std::move(result)) {
    setObjectName(QStringLiteral("confirmRefundContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    auto* text = new QLabel(question(refundTotal, kinds), this);
    text->setObjectName(QStringLiteral("confirmRefundText"));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("font-size: 15px;"));
    column->addWidget(text);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(L::t(QStringLiteral("cancel_short")), this);
    cancel->setObjectName(QStringLiteral("confirmRefundCancel"));
    setRole(cancel, role::outlined);
    cancel->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(cancel);
    auto* refund = new QPushButton(L::t(QStringLiteral("refund")), this);
    refund->setObjectName(QStringLiteral("confirmRefundAccept"));
    refund->setCursor(Qt::PointingHandCursor);
    const AppColors& c = AppColors::current();
    // The danger and ink colours are read only here, since this widget has no changeEvent to
    // restyle it later.
    refund->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 14px;"
                                         " font-size: 15px; font-weight: bold; min-height: 44px; padding: 0 20px; }"
                                         "QPushButton:focus { border: 2px solid %2; }")
                              .arg(cssColor(c.danger), cssColor(c.ink)));
    buttons->addWidget(refund);
    column->addLayout(buttons);

    // Cancel calls dismiss rather than done(false).
    connect(cancel, &QPushButton::clicked, this, [this] { result_.dismiss(); });
    connect(refund, &QPushButton::clicked, this, [this] { result_.done(true); });
    result_.setDefaultButton(refund);
}

}  // namespace savdix
