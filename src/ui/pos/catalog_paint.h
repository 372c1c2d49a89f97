#pragma once

#include "ui/kit/painted_icons.h"

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QFont;
class QPainter;

class QAbstractItemDelegate;
class QAbstractItemModel;
class QListView;

namespace savdix {

class ProductImageLoader;
struct Product;

// Painting helpers shared by the tiles and rows of the product area.

// A glyph as a pixmap, painted once per glyph, colour, size and pixel ratio.
const QPixmap& cachedGlyph(Glyph glyph, const QColor& color, int size, qreal devicePixelRatio);

// The product's picture in `box` with rounded corners: the picture on white with a margin of 4
// once it is at hand, else the placeholder (a box glyph of `iconSize` on the soft brand colour).
void paintThumb(QPainter* painter, const QRectF& box, const Product& product, int iconSize,
                qreal radius, ProductImageLoader* loader);

// `text` wrapped into at most `maxLines` lines of `width`, the last one cut with an ellipsis;
// returns the height used.
qreal paintWrapped(QPainter* painter, const QRectF& box, const QString& text, const QFont& font,
                   int maxLines);

// The style of a list that scrolls in the product area: transparent, with a thin scroll bar
// in the muted colour and no arrows.
QString scrollingListStyle();

// A list whose rows its delegate paints: no frame, never the focus (a scanner keeps typing into
// the search field), no selection, scrolled by pixels, hover reported to the delegate.
QListView* newPaintedList(QWidget* parent, const QString& objectName, QAbstractItemModel* model,
                          QAbstractItemDelegate* delegate);

// A price as the product area writes it: "10 000" and a suffix.
QString priceText(double amount, const QString& suffix);

}  // namespace savdix
