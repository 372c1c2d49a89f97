/*
 * Paints each row by hand from the model's Customer record rather than from item roles. It draws a
 * hover or selection tint for debtors, a divider under every row but the last, the initial avatar,
 * the debt block at the right end, and the name and phone in the space left between. Each row is
 * rowHeight tall and as wide as the list's viewport.
 */
#include "ui/customers/debtor_row_delegate.h"

#include "core/format/number_text.h"
#include "core/i18n/app_strings.h"
#include "core/theme/app_colors.h"
#include "ui/customers/debtor_list_model.h"
#include "ui/kit/initial_avatar.h"
#include "ui/kit/qt_colors.h"

#include <QFontMetricsF>
#include <QListView>
#include <QPainter>

namespace savdix {

namespace {
constexpr int sidePadding = 16;
constexpr int gap = 14;
}  // namespace

DebtorRowDelegate::DebtorRowDelegate(QListView* view, DebtorListModel* model)
    : QStyledItemDelegate(view), view_(view), model_(model) {}

QSize DebtorRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The width follows the viewport so every row spans the list; the height never varies.
    return {view_->viewport()->width(), rowHeight};
}

void DebtorRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Customer* customer = model_->customerAt(index.row());
    if (!customer) {
        return;
    }
    const AppColors& c = AppColors::current();
    const QRect row = option.rect;
    const bool owes = customer->debtBalance > 0;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Only debtors react to hover or selection, matching the model's flags; the tint is brandSoft
    // at 80% opacity when selected and 50% on hover.
    if (owes && (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))) {
        QColor hover = qColor(c.brandSoft);
        hover.setAlphaF((option.state & QStyle::State_Selected) ? 0.8f : 0.5f);
        p->fillRect(row, hover);
    }
    if (index.row() + 1 < model_->rowCount()) {
        // The divider starts right of the avatar, at 16 + 42 + 14 = 72 px from the row's left
        // edge, and runs to the right edge.
        const int lineLeft = row.left() + sidePadding + avatarSize + gap;
        p->fillRect(QRect(lineLeft, row.bottom(), row.right() - lineLeft + 1, 1), qColor(c.line));
    }

    // The avatar is centred vertically at centre.y − 21, plus half a pixel.
    const QRectF avatar(row.left() + sidePadding, row.center().y() - avatarSize / 2.0 + 0.5, avatarSize, avatarSize);
    paintInitialAvatar(*p, avatar, customer->name, option.font, 18);

    // The end: the debt over "qarz", or "no debt".
    QFont smallFont = option.font;
    smallFont.setPixelSize(12);
    const QFontMetricsF smallMetrics(smallFont);
    const qreal right = row.right() - sidePadding;
    qreal endWidth = 0;
    if (owes) {
        QFont debtFont = option.font;
        debtFont.setPixelSize(16);
        debtFont.setBold(true);
        const QFontMetricsF debtMetrics(debtFont);
        const QString debt = formatAmount(customer->debtBalance) + QStringLiteral(" soʻm");
        const QString word = QStringLiteral("qarz");
        // The end block is as wide as the wider of the amount and "qarz"; both lines are
        // right-aligned to the same edge.
        endWidth = std::max(debtMetrics.horizontalAdvance(debt), smallMetrics.horizontalAdvance(word));
        // The two lines and the 1 px gap between them are centred on the row as one block.
        const qreal top = row.center().y() - (debtMetrics.height() + 1 + smallMetrics.height()) / 2;
        p->setFont(debtFont);
        p->setPen(dangerText(c));
        p->drawText(QRectF(right - endWidth, top, endWidth + 1, debtMetrics.height()), Qt::AlignRight | Qt::AlignVCenter,
                    debt);
        p->setFont(smallFont);
        p->setPen(qColor(c.muted));
        p->drawText(QRectF(right - endWidth, top + debtMetrics.height() + 1, endWidth + 1, smallMetrics.height()),
                    Qt::AlignRight | Qt::AlignVCenter, word);
    } else {
        const QString word = L::t(QStringLiteral("debtless"));
        endWidth = smallMetrics.horizontalAdvance(word);
        p->setFont(smallFont);
        p->setPen(qColor(c.muted));
        p->drawText(QRectF(right - endWidth, row.top(), endWidth + 1, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                    word);
    }

    // The name over the phone.
    const qreal textLeft = avatar.right() + gap;
    // The text gets the room between the avatar and the end block, less a 16 px gap, and never
    // less than 0. In a 400 px row with a 100 px end block: right 383, textLeft 72, width 383 −
    // 100 − 16 − 72 = 195.
    const qreal textWidth = std::max<qreal>(0, right - endWidth - 16 - textLeft);
    QFont nameFont = option.font;
    nameFont.setPixelSize(15);
    nameFont.setWeight(QFont::DemiBold);
    const QFontMetricsF nameMetrics(nameFont);
    const QString phone = customer->phone.value_or(QString());
    // Without a phone the name alone is centred; with one, the block grows by 2 px plus a small
    // line.
    const qreal blockHeight = nameMetrics.height() + (phone.isEmpty() ? 0 : 2 + smallMetrics.height());
    const qreal top = row.center().y() - blockHeight / 2;
    p->setFont(nameFont);
    p->setPen(qColor(c.ink));
    p->drawText(QRectF(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                nameMetrics.elidedText(customer->name, Qt::ElideRight, textWidth));
    if (!phone.isEmpty()) {
        QFont phoneFont = smallFont;
        phoneFont.setPixelSize(13);
        p->setFont(phoneFont);
        p->setPen(qColor(c.muted));
        // The phone is elided with its own 13 px metrics, while its line height comes from the 12
        // px small font plus 2.
        p->drawText(QRectF(textLeft, top + nameMetrics.height() + 2, textWidth, smallMetrics.height() + 2),
                    Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(phoneFont).elidedText(phone, Qt::ElideRight, textWidth));
    }
    p->restore();
}

}  // namespace savdix
