/*
 * Shows a CatalogProductModel through a QListView in one of two shapes: a wrapping grid painted by
 * CatalogTileDelegate, or a single column painted by CatalogRowDelegate. It turns raw mouse events
 * into tap and long-press signals. A press records pressedRow_ and starts the single-shot hold_
 * timer. A release on the same entry while the timer still runs is a tap, and the timer firing
 * first is a long press. Sliding, a model reset or a new press cancels the pending press through
 * release().
 */
#include "ui/pos/catalog_item_view.h"

#include "ui/pos/catalog_paint.h"
#include "ui/pos/catalog_product_model.h"
#include "ui/pos/catalog_row_delegate.h"
#include "ui/pos/catalog_tile_delegate.h"
#include "ui/pos/product_image_loader.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace savdix {

CatalogItemView::CatalogItemView(Shape shape, CatalogProductModel* model, ProductImageLoader* loader,
                                 QWidget* parent)
    : QListView(parent), shape_(shape), model_(model), loader_(loader) {
    setModel(model);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setMouseTracking(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setViewMode(QListView::ListMode);
    setSpacing(0);
    if (shape_ == Shape::grid) {
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setItemDelegate(new CatalogTileDelegate(this));
    } else {
        setFlow(QListView::TopToBottom);
        setWrapping(false);
        setItemDelegate(new CatalogRowDelegate(this));
    }
    viewport()->setAutoFillBackground(false);
    setStyleSheet(scrollingListStyle());

    hold_ = new QTimer(this);
    hold_->setSingleShot(true);
    hold_->setInterval(defaultLongPressMs);
    // The row is read before release() clears pressedRow_. The entry therefore stops being drawn
    // pressed before the signal's handlers run.
    connect(hold_, &QTimer::timeout, this, [this] {
        const int row = pressedRow_;
        release();
        if (row >= 0) {
            Q_EMIT entryLongPressed(row);
        }
    });
    if (loader_) {
        // A picture that arrives repaints what is on screen; nothing is laid out again.
        connect(loader_, &ProductImageLoader::ready, viewport(), [this] { viewport()->update(); });
    }
    // A reset can remove or reorder rows, so a press in progress is dropped rather than reported
    // on whatever product now sits at that row.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { release(); });
    relayoutTiles();
}

int CatalogItemView::columnsFor(int width) {
    // As few columns as keep every tile at most maxTileWidth wide.
    const int usable = std::max(0, width - gap);
    // Example: a viewport 600 wide leaves 590, and 590 / 190 ≈ 3.1 rounds up to 4 columns. A width
    // of gap or less gives 0, which is raised to 1.
    return std::max(1, static_cast<int>(std::ceil(static_cast<double>(usable) / (maxTileWidth + gap))));
}

QSize CatalogItemView::tileFor(int width) {
    const int columns = columnsFor(width);
    const int usable = std::max(0, width - gap);
    // Each column gets an equal share of the usable width, less its own gap. For 600 wide that is
    // 590 / 4 = 147 − 10 = 137 wide and lround(137 / 0.82) = 167 high. Tiles never drop below 40
    // wide.
    const int tileWidth = std::max(40, usable / columns - gap);
    return {tileWidth, static_cast<int>(std::lround(tileWidth / tileRatio))};
}

void CatalogItemView::relayoutTiles() {
    if (shape_ != Shape::grid) {
        return;
    }
    const int width = viewport()->width();
    const QSize next = tileFor(width);
    const int nextColumns = columnsFor(width);
    if (next != tile_ || nextColumns != columns_) {
        tile_ = next;
        columns_ = nextColumns;
        // The layout is queued rather than done at once, and only when the size or column count
        // changed. Resizes that keep both cost no relayout.
        scheduleDelayedItemsLayout();
    }
}

void CatalogItemView::resizeEvent(QResizeEvent* event) {
    // Runs before the base handler so the new tile size is already set when the list lays items
    // out for the new width.
    relayoutTiles();
    QListView::resizeEvent(event);
}

QRect CatalogItemView::entryRect(int row) const {
    const QRect cell = visualRect(model_->index(row, 0));
    if (shape_ == Shape::grid) {
        // Each grid cell carries its gap above and to the left. Dropping it keeps taps on the gap
        // and the painted tile to the same area.
        return cell.adjusted(gap, gap, 0, 0);
    }
    return cell;
}

bool CatalogItemView::isDisabled(int row) const {
    // Only the list shape disables rows; sold-out tiles in the grid stay tappable.
    if (shape_ != Shape::list) {
        return false;
    }
    const Product* product = model_->productAt(row);
    return product && CatalogProductModel::soldOut(*product);
}

void CatalogItemView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        // Only a new palette changes the style; setting the same one again would repeat this.
        const QString style = scrollingListStyle();
        if (style != styleSheet()) {
            setStyleSheet(style);
        }
    }
    QListView::changeEvent(event);
}

void CatalogItemView::setLongPressMs(int ms) { hold_->setInterval(ms); }

int CatalogItemView::rowAt(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    // Gaps, positions past the last item and disabled rows all give -1, so a press there starts no
    // hold timer.
    if (!index.isValid() || !entryRect(index.row()).contains(point)) {
        return -1;  // the gap between tiles
    }
    return isDisabled(index.row()) ? -1 : index.row();
}

void CatalogItemView::release() {
    hold_->stop();
    // Repaints only when a row was actually drawn pressed.
    if (pressedRow_ >= 0) {
        pressedRow_ = -1;
        viewport()->update();
    }
}

void CatalogItemView::mousePressEvent(QMouseEvent* event) {
    release();
    // Events are accepted and never passed to QListView, so its own selection and click handling
    // never runs. Buttons other than the left one only cancel any pending press.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    pressedRow_ = rowAt(event->position().toPoint());
    // Recorded even when the press missed every entry; mouseMoveEvent checks pressedRow_ first, so
    // the point is unused then.
    pressedAt_ = event->position().toPoint();
    if (pressedRow_ >= 0) {
        hold_->start();
        viewport()->update();
    }
    event->accept();
}

void CatalogItemView::mouseMoveEvent(QMouseEvent* event) {
    // The 12-pixel limit is a Manhattan length: moving 8 right and 5 down (13) cancels the press.
    // The event still reaches QListView for hover tracking.
    if (pressedRow_ >= 0 && (event->position().toPoint() - pressedAt_).manhattanLength() > 12) {
        release();  // a finger that slides is not a tap
    }
    QListView::mouseMoveEvent(event);
}

void CatalogItemView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Only a left-button release of a press that is still pending counts. Anything else just
    // clears the state.
    if (event->button() != Qt::LeftButton || pressedRow_ < 0 || !hold_->isActive()) {
        release();
        return;
    }
    const int row = pressedRow_;
    // Lifting the finger over another entry or a gap taps nothing.
    const bool same = rowAt(event->position().toPoint()) == row;
    release();
    if (same) {
        Q_EMIT entryTapped(row);
    }
}

void CatalogItemView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second click of a quick double tap is one more tap (two units into the cart).
    mousePressEvent(event);
}

void CatalogItemView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // A right click gives the long press at once, with no timer. Gaps and disabled rows are
    // ignored through rowAt.
    const int row = rowAt(event->pos());
    if (row >= 0) {
        Q_EMIT entryLongPressed(row);
    }
}

}  // namespace savdix
