/*
 * Paints each sales list row by hand, from the record and texts that the model holds for that row.
 * The background is tinted for hover or selection. A separator runs under every row but the last.
 * A round badge sits on the left. From the right edge inward come the chevron, the tag and the
 * sync cloud, each moving a running x coordinate leftward. The title and subtitle fill whatever
 * width is left, elided to fit. sizeHint gives every row the viewport's width and the fixed
 * rowHeight.
 */
#include "ui/history/sale_row_delegate.h"

#include "core/theme/app_colors.h"
#include "ui/history/sale_list_model.h"
#include "ui/kit/qt_colors.h"
#include "ui/pos/catalog_paint.h"

#include <QFontMetricsF>
#include <QListView>
#include <QPainter>

namespace savdix {

namespace {
constexpr int sidePadding = 16;
constexpr int gap = 14;
}  // namespace

SaleRowDelegate::SaleRowDelegate(QListView* view, SaleListModel* model)
    : QStyledItemDelegate(view), view_(view), model_(model) {}

// The option and index are ignored: every row is the same height and as wide as the viewport.
QSize SaleRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {view_->viewport()->width(), rowHeight};
}

void SaleRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const StoredSale* stored = model_->saleAt(index.row());
    const SaleRowTexts* texts = model_->textsAt(index.row());
    if (!stored || !texts) {
        return;
    }
    const AppColors& c = AppColors::current();
    const QRect row = option.rect;
    const qreal ratio = p->device()->devicePixelRatioF();
    const bool refund = stored->isRefund();
    const QColor danger = dangerText(c);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Selection tints more strongly than hover (0.8 against 0.5 alpha), so the two can be told
    // apart.
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
        QColor hover = qColor(c.brandSoft);
        hover.setAlphaF((option.state & QStyle::State_Selected) ? 0.8f : 0.5f);
        p->fillRect(row, hover);
    }
    // No line under the last row; the line starts after the badge and gap, level with the text.
    if (index.row() + 1 < model_->rowCount()) {
        const int lineLeft = row.left() + sidePadding + badgeSize + gap;
        p->fillRect(QRect(lineLeft, row.bottom(), row.right() - lineLeft + 1, 1), qColor(c.line));
    }

    // The badge.
    const QRectF badge(row.left() + sidePadding, row.center().y() - badgeSize / 2.0 + 0.5, badgeSize, badgeSize);
    // Refunds get a faint danger tint, a little stronger on the dark theme.
    QColor badgeFill = qColor(c.brandSoft);
    if (refund) {
        badgeFill = qColor(c.danger);
        badgeFill.setAlphaF(c.dark ? 0.22f : 0.1f);
    }
    p->setPen(Qt::NoPen);
    p->setBrush(badgeFill);
    p->drawEllipse(badge);
    const int iconSize = 22;
    const QPixmap& badgeIcon = cachedGlyph(refund ? Glyph::arrowBack : Glyph::receipt,
                                           refund ? danger : qColor(c.brand), iconSize, ratio);
    p->drawPixmap(QPointF(badge.center().x() - iconSize / 2.0, badge.center().y() - iconSize / 2.0), badgeIcon);

    // The end: cloud, tag, chevron, from the right.
    qreal right = row.right() - sidePadding;
    const int chevron = 20;
    p->drawPixmap(QPointF(right - chevron, row.center().y() - chevron / 2.0),
                  cachedGlyph(Glyph::chevronRight, qColor(c.muted), chevron, ratio));
    // Each end item moves the right edge left by its width plus a gap: 8 after the chevron, then
    // 12 after the tag and after the cloud.
    right -= chevron + 8;
    QFont tagFont = option.font;
    tagFont.setPixelSize(13);
    tagFont.setWeight(QFont::DemiBold);
    const QFontMetricsF tagMetrics(tagFont);
    // The tag's width is measured first, so its box is exactly as wide as the translated word.
    const qreal tagWidth = tagMetrics.horizontalAdvance(texts->tag);
    p->setFont(tagFont);
    p->setPen(refund ? danger : qColor(c.muted));
    p->drawText(QRectF(right - tagWidth, row.top(), tagWidth + 1, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                texts->tag);
    right -= tagWidth + 12;
    const int cloud = 22;
    // A synced record shows a done cloud in the brand colour; any other shows an upload cloud in
    // amber.
    const bool synced = stored->isSynced();
    p->drawPixmap(QPointF(right - cloud, row.center().y() - cloud / 2.0),
                  cachedGlyph(synced ? Glyph::cloudDone : Glyph::cloudUpload,
                              synced ? qColor(c.brand) : QColor::fromRgba(pendingAmber), cloud, ratio));
    right -= cloud + 12;

    // Amount over date and cashier.
    const qreal textLeft = badge.right() + gap;
    // Clamped at zero so a very narrow row draws empty text rather than a box of negative width.
    const qreal textWidth = std::max<qreal>(0, right - textLeft);
    QFont titleFont = option.font;
    titleFont.setPixelSize(17);
    titleFont.setBold(true);
    const QFontMetricsF titleMetrics(titleFont);
    QFont subFont = option.font;
    subFont.setPixelSize(13);
    const QFontMetricsF subMetrics(subFont);
    // Centres the two-line block on the row: for example, a title 22 high, a 3 pixel gap and a
    // subtitle 17 high give 42, so the top sits 21 above the centre.
    const qreal blockTop = row.center().y() - (titleMetrics.height() + 3 + subMetrics.height()) / 2;
    p->setFont(titleFont);
    p->setPen(qColor(c.ink));
    p->drawText(QRectF(textLeft, blockTop, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                titleMetrics.elidedText(texts->title, Qt::ElideRight, textWidth));
    p->setFont(subFont);
    p->setPen(qColor(c.muted));
    p->drawText(QRectF(textLeft, blockTop + titleMetrics.height() + 3, textWidth, subMetrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter, subMetrics.elidedText(texts->subtitle, Qt::ElideRight, textWidth));
    // Restores the font, pen, brush and hints saved at the start, so the view's later painting is
    // unaffected.
    p->restore();
}

}  // namespace savdix
