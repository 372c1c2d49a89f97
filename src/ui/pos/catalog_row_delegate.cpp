/*
 * Paints one full-width row of CatalogItemView's list shape: a thumbnail at the left, title and
 * subtitle in the middle, the price at the right and a divider under the text. For the add entry
 * it paints a brand-coloured plus and the "add_product" text instead. Pressed, hover and disabled
 * state and the image loader are read from the view on every paint, so the delegate keeps no state
 * beyond the view pointer.
 */
#include "ui/pos/catalog_row_delegate.h"

#include "core/i18n/app_strings.h"
#include "core/theme/app_colors.h"
#include "ui/kit/qt_colors.h"
#include "ui/pos/catalog_item_view.h"
#include "ui/pos/catalog_paint.h"
#include "ui/pos/catalog_product_model.h"
#include "ui/pos/catalog_texts.h"

#include <QFontMetricsF>
#include <QPainter>

namespace savdix {

namespace {
constexpr int sidePadding = 14;
constexpr qreal disabledOpacity = 0.42;
}  // namespace

CatalogRowDelegate::CatalogRowDelegate(CatalogItemView* view) : QStyledItemDelegate(view), view_(view) {}

QSize CatalogRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // Every row is as wide as the viewport and rowHeight high, whatever the index.
    return {view_->viewport()->width(), CatalogItemView::rowHeight};
}

void CatalogRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const AppColors& c = AppColors::current();
    const CatalogProductModel* model = view_->productModel();
    const QRect row = option.rect;
    const bool add = model->isAddEntry(index.row());
    const Product* product = model->productAt(index.row());
    // A row that is neither the add entry nor a product is left blank.
    if (!add && !product) {
        return;
    }
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The pressed colour wins over hover. Disabled rows get no hover tint.
    if (view_->pressedRow() == index.row()) {
        p->fillRect(row, qColor(c.brandSoft));
    } else if ((option.state & QStyle::State_MouseOver) && !view_->isDisabled(index.row())) {
        QColor hover = qColor(c.brandSoft);
        hover.setAlphaF(0.5f);
        p->fillRect(row, hover);
    }
    // The thin line under every row, from the text's start.
    const int textLeft = row.left() + sidePadding + thumbSize + 14;
    // row.bottom() is the rect's last pixel row, so the divider stays inside the row. The +1 makes
    // it reach row.right() inclusive.
    p->fillRect(QRect(textLeft, row.bottom(), row.right() - textLeft + 1, 1), qColor(c.line));

    const QRectF thumb(row.left() + sidePadding, row.center().y() - thumbSize / 2.0 + 0.5, thumbSize, thumbSize);
    QFont titleFont = option.font;
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::DemiBold);
    const QFontMetricsF titleMetrics(titleFont);

    if (add) {
        p->setPen(Qt::NoPen);
        p->setBrush(qColor(c.brandSoft));
        p->drawRoundedRect(thumb, 8, 8);
        const int iconSize = 24;
        p->drawPixmap(QPointF(thumb.center().x() - iconSize / 2.0, thumb.center().y() - iconSize / 2.0),
                      cachedGlyph(Glyph::addCircle, qColor(c.brand), iconSize, p->device()->devicePixelRatioF()));
        p->setFont(titleFont);
        p->setPen(qColor(c.brand));
        p->drawText(QRectF(textLeft, row.top(), row.right() - sidePadding - textLeft, row.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, L::t(QStringLiteral("add_product")));
        // Restores before the early return so the painter's save is balanced.
        p->restore();
        return;
    }

    if (view_->isDisabled(index.row())) {
        // The opacity dims everything painted after it (thumbnail, price and texts) until restore.
        // The hover fill and divider drawn earlier stay at full strength.
        p->setOpacity(disabledOpacity);
    }
    paintThumb(p, thumb, *product, 18, 8, view_->loader());

    QFont priceFont = option.font;
    priceFont.setPixelSize(14);
    priceFont.setBold(true);
    const QFontMetricsF priceMetrics(priceFont);
    const RowTexts texts = rowTexts(*product);
    const QString& price = texts.price;
    const qreal priceWidth = priceMetrics.horizontalAdvance(price);
    // The price is measured and placed first, against the right padding. Title and subtitle get
    // the room left of it, less 12, never below 0.
    const qreal priceLeft = row.right() - sidePadding - priceWidth;
    p->setFont(priceFont);
    p->setPen(qColor(c.ink));
    p->drawText(QRectF(priceLeft, row.top(), priceWidth + 1, row.height()), Qt::AlignRight | Qt::AlignVCenter, price);

    QFont subFont = option.font;
    subFont.setPixelSize(12);
    const QFontMetricsF subMetrics(subFont);
    const qreal textWidth = std::max<qreal>(0, priceLeft - 12 - textLeft);
    // Title and subtitle, 2 apart, are centred together as one block: its top is the row's centre
    // minus half of title height + 2 + subtitle height.
    const qreal blockTop = row.center().y() - (titleMetrics.height() + 2 + subMetrics.height()) / 2;
    p->setFont(titleFont);
    p->setPen(qColor(c.ink));
    p->drawText(QRectF(textLeft, blockTop, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                titleMetrics.elidedText(texts.title, Qt::ElideRight, textWidth));
    p->setFont(subFont);
    p->setPen(qColor(c.muted));
    p->drawText(QRectF(textLeft, blockTop + titleMetrics.height() + 2, textWidth, subMetrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter, subMetrics.elidedText(texts.subtitle, Qt::ElideRight, textWidth));
    p->restore();
}

}  // namespace savdix
