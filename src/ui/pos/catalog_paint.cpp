/*
 * Holds the painting helpers for the product area's delegates: a pixmap cache for glyphs, a
 * thumbnail painter that falls back to a placeholder, a word-wrapping text painter and the shared
 * setup for painted lists. Colours are read from AppColors::current() on each call, so a palette
 * change shows on the next paint. Only the glyph cache keeps state between calls.
 */
#include "ui/pos/catalog_paint.h"

#include "core/format/number_text.h"
#include "core/models/product.h"
#include "core/theme/app_colors.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/scroll_styles.h"
#include "ui/pos/product_image_loader.h"

#include <QListView>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace savdix {

const QPixmap& cachedGlyph(Glyph glyph, const QColor& color, int size, qreal devicePixelRatio) {
    // A function-local static shared by every caller. Since the colour is part of the key, a theme
    // change adds entries instead of replacing old ones.
    static QHash<QString, QPixmap> cache;
    const QString key = QStringLiteral("%1/%2/%3/%4")
                            .arg(static_cast<int>(glyph))
                            .arg(color.rgba())
                            .arg(size)
                            .arg(devicePixelRatio);
    auto it = cache.find(key);
    if (it == cache.end()) {
        // The cache is bounded by emptying it entirely once it holds more than 256 pixmaps, before
        // the new one is added.
        if (cache.size() > 256) {
            cache.clear();  // themes changed many times; start again
        }
        it = cache.insert(key, paintGlyph(glyph, color, size, devicePixelRatio));
    }
    return *it;
}

void paintThumb(QPainter* painter, const QRectF& box, const Product& product, int iconSize,
                qreal radius, ProductImageLoader* loader) {
    const AppColors& c = AppColors::current();
    QImage image;
    // The image stays null when there is no loader, no URL or no picture from the loader yet. A
    // null image selects the placeholder below.
    if (loader && product.imageUrl && !product.imageUrl->isEmpty()) {
        image = loader->picture(*product.imageUrl);
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter->setPen(Qt::NoPen);
    if (image.isNull()) {
        painter->fillPath(shape, qColor(c.brandSoft));
        // The ratio is part of the cache key, so screens with different scaling each get a glyph
        // rendered at their own pixel density.
        const qreal ratio = painter->device()->devicePixelRatioF();
        const QPixmap& icon = cachedGlyph(Glyph::box, qColor(c.brand), iconSize, ratio);
        // Centres the glyph. Example: a box centred at (40, 40) with iconSize 18 puts its top-left
        // corner at (31, 31).
        painter->drawPixmap(QPointF(box.center().x() - iconSize / 2.0, box.center().y() - iconSize / 2.0), icon);
    } else {
        painter->fillPath(shape, Qt::white);
        // Clipping to the rounded shape keeps the picture's corners inside it. restore() removes
        // the clip again.
        painter->setClipPath(shape);
        const QRectF inner = box.adjusted(4, 4, -4, -4);
        QSizeF size = image.size();
        // Example: a 400×200 picture scaled into a 56×56 inner box becomes 56×28, centred with 14
        // free above and below.
        size.scale(inner.size(), Qt::KeepAspectRatio);
        const QRectF target(inner.center().x() - size.width() / 2, inner.center().y() - size.height() / 2,
                            size.width(), size.height());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, image);
    }
    painter->restore();
}

qreal paintWrapped(QPainter* painter, const QRectF& box, const QString& text, const QFont& font,
                   int maxLines) {
    // Zero allowed lines or empty text paints nothing and reports no height used.
    if (maxLines <= 0 || text.isEmpty()) {
        return 0;
    }
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    int lines = 0;
    QString last;
    // Lines are collected during layout and drawn afterwards, each in its own rectangle one
    // lineSpacing high. The height returned is the line count times lineSpacing.
    std::vector<std::pair<QString, qreal>> drawn;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(box.width());
        ++lines;
        if (lines == maxLines) {
            // The last line takes the rest of the text, cut where it no longer fits.
            const QString rest = text.mid(line.textStart()).simplified();
            drawn.emplace_back(metrics.elidedText(rest, Qt::ElideRight, box.width()), y);
            y += metrics.lineSpacing();
            break;
        }
        // trimmed() drops the space left where a line broke at a word boundary.
        drawn.emplace_back(text.mid(line.textStart(), line.textLength()).trimmed(), y);
        y += metrics.lineSpacing();
    }
    layout.endLayout();
    painter->save();
    painter->setFont(font);
    for (const auto& [piece, top] : drawn) {
        painter->drawText(QRectF(box.left(), box.top() + top, box.width(), metrics.lineSpacing()),
                          Qt::AlignLeft | Qt::AlignVCenter, piece);
    }
    painter->restore();
    return y;
}

QString scrollingListStyle() {
    return QStringLiteral("QListView { background: transparent; border: none; }") + thinScrollBarRules();
}

QListView* newPaintedList(QWidget* parent, const QString& objectName, QAbstractItemModel* model,
                          QAbstractItemDelegate* delegate) {
    auto* list = new QListView(parent);
    list->setObjectName(objectName);
    list->setModel(model);
    // The list becomes the delegate's parent, so the delegate is destroyed with the list.
    delegate->setParent(list);
    list->setItemDelegate(delegate);
    list->setFrameShape(QFrame::NoFrame);
    list->setFocusPolicy(Qt::NoFocus);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With uniform sizes the list takes every row's size from one item, so delegates used here
    // must give all rows the same size.
    list->setUniformItemSizes(true);
    list->setMouseTracking(true);
    list->viewport()->setAutoFillBackground(false);
    return list;
}

// The suffix is appended as given; no space is added between it and the amount.
QString priceText(double amount, const QString& suffix) { return formatAmount(amount) + suffix; }

}  // namespace savdix
