#pragma once

#include <QListView>
#include <QPoint>
#include <QSize>

class QTimer;

namespace savdix {

class CatalogProductModel;
class ProductImageLoader;

// One view of the product area over a CatalogProductModel: tiles in as many columns as fit
// (at most 180 wide, 10 apart, width : height 0.82) or full-width rows. Items are painted by a
// delegate, so thousands of products cost no widgets. A tap is a press and release on the same
// entry; holding it (or a right click) is a long press. It never takes the keyboard focus.
class CatalogItemView : public QListView {
    Q_OBJECT
public:
    enum class Shape { grid, list };

    static constexpr int maxTileWidth = 180;
    static constexpr int gap = 10;
    static constexpr double tileRatio = 0.82;  // width : height
    static constexpr int rowHeight = 64;
    static constexpr int defaultLongPressMs = 500;

    CatalogItemView(Shape shape, CatalogProductModel* model, ProductImageLoader* loader,
                    QWidget* parent = nullptr);

    Shape shape() const { return shape_; }
    CatalogProductModel* productModel() const { return model_; }
    ProductImageLoader* loader() const { return loader_; }

    // The size of one tile (grid) for the current width; the columns fill the width.
    QSize tileSize() const { return tile_; }
    int columns() const { return columns_; }
    // Where the entry of `row` is painted, in viewport coordinates (a tile without its gap).
    QRect entryRect(int row) const;
    // A row that a tap does nothing on: sold-out products in the list shape.
    bool isDisabled(int row) const;
    // The entry under the finger, drawn pressed; -1 for none.
    int pressedRow() const { return pressedRow_; }

    void setLongPressMs(int ms);

    // The columns and tile size for a viewport `width` wide (with a gap at both sides).
    static int columnsFor(int width);
    static QSize tileFor(int width);

Q_SIGNALS:
    void entryTapped(int row);
    void entryLongPressed(int row);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void relayoutTiles();
    int rowAt(const QPoint& point) const;
    void release();

    Shape shape_;
    CatalogProductModel* model_;
    ProductImageLoader* loader_;
    QTimer* hold_ = nullptr;
    QSize tile_;
    int columns_ = 1;
    int pressedRow_ = -1;
    QPoint pressedAt_;
};

}  // namespace savdix
