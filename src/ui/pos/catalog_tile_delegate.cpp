/*
 * Paints each cell of the product grid. The cell loses the view's gap on its left and top, and
 * what remains holds either the dashed add-product tile or a product card; the tile the view
 * reports as pressed is then darkened. A card stacks, from the top, the thumbnail with its
 * discount and stock badges, the product name, and at the bottom the price, with an optional
 * struck regular price, beside a plus mark. Sizes come from the view's tile size and the class's
 * padding and picture height, and the texts come from tileTexts.
 */
#include "ui/pos/catalog_tile_delegate.h"

#include "core/i18n/app_strings.h"
#include "core/theme/app_colors.h"
#include "ui/kit/qt_colors.h"
#include "ui/pos/catalog_item_view.h"
#include "ui/pos/catalog_paint.h"
#include "ui/pos/catalog_product_model.h"
#include "ui/pos/catalog_texts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace savdix {

namespace {

constexpr qreal tileRadius = 14;
constexpr qreal soldOutOpacity = 0.55;

// A pill with `text`, its right or left edge at `anchor`; returns its rectangle.
QRectF paintBadge(QPainter* p, const QPointF& anchor, bool alignRight, qreal maxWidth, const QString& text,
                  const QFont& font, const QColor& fill, const QColor& ink, const QColor& border) {
    const QFontMetricsF metrics(font);
    // The pill is 12 wider than the text but never wider than maxWidth, and the text is elided 10
    // short of that, keeping about 5 px clear at each rounded end.
    const qreal width = std::min(maxWidth, metrics.horizontalAdvance(text) + 12);
    const qreal height = metrics.height() + 4;
    const QRectF box(alignRight ? anchor.x() - width : anchor.x(), anchor.y(), width, height);
    // An invalid border colour means no outline, which the discount badge asks for by passing {}.
    p->setPen(border.isValid() ? QPen(border, 1) : Qt::NoPen);
    p->setBrush(fill);
    p->drawRoundedRect(box, height / 2, height / 2);
    p->setPen(ink);
    p->setFont(font);
    p->drawText(box, Qt::AlignCenter, metrics.elidedText(text, Qt::ElideRight, width - 10));
    return box;
}

}  // namespace

CatalogTileDelegate::CatalogTileDelegate(CatalogItemView* view) : QStyledItemDelegate(view), view_(view) {}

QSize CatalogTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    const QSize tile = view_->tileSize();
    // Each cell carries one gap on its left and top, and paint takes it off again, so neighbouring
    // tiles are separated by exactly one gap.
    return {tile.width() + CatalogItemView::gap, tile.height() + CatalogItemView::gap};
}

void CatalogTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const CatalogProductModel* model = view_->productModel();
    const QRect tile = option.rect.adjusted(CatalogItemView::gap, CatalogItemView::gap, 0, 0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (model->isAddEntry(index.row())) {
        paintAddTile(painter, tile, option.font);
    } else if (const Product* product = model->productAt(index.row())) {
        if (CatalogProductModel::soldOut(*product)) {
            // Sold-out cards are drawn at reduced opacity; restore() at the end puts the painter
            // back, so the next cell starts opaque.
            painter->setOpacity(soldOutOpacity);
        }
        paintCard(painter, tile, *product, option.font);
    }
    if (view_->pressedRow() == index.row()) {
        // The finger's feedback: the tile darkens a little while it is held.
        painter->setOpacity(1);
        QPainterPath shape;
        // The overlay follows the card's half-pixel-inset rounded outline, and opacity was reset
        // to 1 just above, so a sold-out tile darkens as much as any other.
        shape.addRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), tileRadius, tileRadius);
        painter->fillPath(shape, QColor(0, 0, 0, 28));
    }
    painter->restore();
}

void CatalogTileDelegate::paintCard(QPainter* p, const QRect& tile, const Product& product,
                                    const QFont& base) const {
    const AppColors& c = AppColors::current();
    // Insetting by half a pixel puts the 1 px pen on whole pixels instead of blurring it across
    // two.
    const QRectF card = QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5);
    p->setPen(QPen(qColor(c.line), 1));
    p->setBrush(qColor(c.surface));
    p->drawRoundedRect(card, tileRadius, tileRadius);

    const QRectF picture(tile.left() + padding, tile.top() + padding, tile.width() - 2 * padding, pictureHeight);
    paintThumb(p, picture, product, 30, 12, view_->loader());

    const TileTexts texts = tileTexts(product);
    QFont badgeFont = base;
    badgeFont.setPixelSize(11);
    badgeFont.setBold(true);
    const qreal inset = 6;
    // Where the stock badge may start: just inside the picture, or 4 past the discount badge when
    // there is one.
    qreal discountRight = picture.left() + inset;
    if (!texts.discountBadge.isEmpty()) {
        const QRectF badge = paintBadge(p, {picture.left() + inset, picture.top() + inset}, false,
                                        picture.width() / 2, texts.discountBadge, badgeFont, qColor(c.danger),
                                        Qt::white, {});
        discountRight = badge.right() + 4;
    }
    if (!texts.stockBadge.isEmpty()) {
        // Beside the discount badge when both fit, else below it, so the stock is never cut.
        const QFontMetricsF metrics(badgeFont);
        const qreal needed = metrics.horizontalAdvance(texts.stockBadge) + 12;
        qreal top = picture.top() + inset;
        qreal room = picture.right() - inset - discountRight;
        // Worked case: with the picture spanning x 8 to 152 and a discount badge ending at 54,
        // room is 152 - 6 - 58 = 88. A stock badge needing 100 then drops one badge height plus a
        // 4 px gap and gets the full 132. Without a discount badge it stays on the top line and is
        // elided instead.
        if (needed > room && discountRight > picture.left() + inset) {
            top += metrics.height() + 4 + 4;
            room = picture.width() - 2 * inset;
        }
        const QColor ground = texts.soldOut ? qColor(c.danger) : QColor(Qt::white);
        const QColor ink = texts.soldOut ? QColor(Qt::white) : QColor(0x1f, 0x29, 0x37);
        const QColor border = texts.soldOut ? QColor() : QColor(0, 0, 0, 30);
        paintBadge(p, {picture.right() - inset, top}, true, room, texts.stockBadge, badgeFont, ground, ink, border);
    }

    // The price at the bottom: the regular one alone, or struck through above the discounted one.
    QFont priceFont = base;
    priceFont.setPixelSize(14);
    priceFont.setBold(true);
    QFont struckFont = base;
    struckFont.setPixelSize(11);
    struckFont.setStrikeOut(true);
    const QFontMetricsF struckMetrics(struckFont);
    const bool discounted = !texts.regularPrice.isEmpty();
    // QRect::bottom is one pixel above the true lower edge, hence the +1.
    const qreal bottom = tile.bottom() - padding + 1;
    const qreal mark = 24;
    // The brand-coloured plus mark sits in the bottom-right corner, and the price gets the width
    // to its left, less 6.
    const QRectF plus(tile.right() - padding - mark + 1, bottom - mark, mark, mark);
    p->setPen(Qt::NoPen);
    p->setBrush(qColor(c.brand));
    p->drawRoundedRect(plus, 7, 7);
    p->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p->drawLine(QPointF(plus.center().x(), plus.top() + 7), QPointF(plus.center().x(), plus.bottom() - 7));
    p->drawLine(QPointF(plus.left() + 7, plus.center().y()), QPointF(plus.right() - 7, plus.center().y()));

    const qreal priceWidth = plus.left() - 6 - (tile.left() + padding);
    // A long amount on a narrow tile is written smaller before anything of it is cut.
    while (priceFont.pixelSize() > 11 && QFontMetricsF(priceFont).horizontalAdvance(texts.price) > priceWidth) {
        // The size steps down one pixel at a time from 14, never below 11. For instance, text
        // measuring 112 at 14 px in a 100 wide slot may fit at 12 px; only text still too wide at
        // 11 px is elided.
        priceFont.setPixelSize(priceFont.pixelSize() - 1);
    }
    const QFontMetricsF priceMetrics(priceFont);
    const QRectF priceLine(tile.left() + padding, bottom - priceMetrics.height(), priceWidth, priceMetrics.height());
    p->setFont(priceFont);
    // A discounted price is drawn in the danger colour, an undiscounted one in the brand colour.
    p->setPen(discounted ? qColor(c.danger) : qColor(c.brand));
    p->drawText(priceLine, Qt::AlignLeft | Qt::AlignVCenter,
                priceMetrics.elidedText(texts.price, Qt::ElideRight, priceWidth));
    qreal priceTop = priceLine.top();
    if (discounted) {
        const QRectF struckLine(priceLine.left(), priceLine.top() - struckMetrics.height(), priceWidth,
                                struckMetrics.height());
        p->setFont(struckFont);
        p->setPen(qColor(c.muted));
        p->drawText(struckLine, Qt::AlignLeft | Qt::AlignVCenter,
                    struckMetrics.elidedText(texts.regularPrice, Qt::ElideRight, priceWidth));
        priceTop = struckLine.top();
    }

    // The name between the picture and the price, in at most two lines.
    QFont nameFont = base;
    nameFont.setPixelSize(13);
    nameFont.setWeight(QFont::DemiBold);
    const QFontMetricsF nameMetrics(nameFont);
    const QRectF nameBox(tile.left() + padding, picture.bottom() + 6, tile.width() - 2 * padding,
                         priceTop - 2 - (picture.bottom() + 6));
    // The name gets two lines when the box holds them and one otherwise: a 40 high box with 17 px
    // line spacing gives 2, and a 10 high box computes 0 but is still given 1.
    const int lines = std::clamp(static_cast<int>(nameBox.height() / nameMetrics.lineSpacing()), 1, 2);
    p->setPen(qColor(c.ink));
    paintWrapped(p, nameBox, product.name, nameFont, lines);
}

void CatalogTileDelegate::paintAddTile(QPainter* p, const QRect& tile, const QFont& base) const {
    const AppColors& c = AppColors::current();
    const QRectF card = QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor border = qColor(c.brand);
    border.setAlphaF(0.45f);
    p->setPen(QPen(border, 1.5, Qt::DashLine));
    p->setBrush(qColor(c.brandSoft));
    p->drawRoundedRect(card, tileRadius, tileRadius);
    const int iconSize = 40;
    QFont font = base;
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const qreal blockHeight = iconSize + 8 + metrics.lineSpacing() * 2;
    // The icon, an 8 px gap and two lines of label are centred in the card as one block.
    const qreal top = card.center().y() - blockHeight / 2;
    const QPixmap& icon = cachedGlyph(Glyph::addCircle, qColor(c.brand), iconSize, p->device()->devicePixelRatioF());
    p->drawPixmap(QPointF(card.center().x() - iconSize / 2.0, top), icon);
    p->setPen(qColor(c.brand));
    p->setFont(font);
    p->drawText(QRectF(card.left() + 8, top + iconSize + 8, card.width() - 16, metrics.lineSpacing() * 2),
                Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, L::t(QStringLiteral("add_product")));
}

}  // namespace savdix
