#pragma once

#include <QStyledItemDelegate>

namespace savdix {

class CatalogItemView;
struct Product;

// Paints the tiles of a grid view: a product card or the add-product tile.
class CatalogTileDelegate : public QStyledItemDelegate {
public:
    static constexpr int pictureHeight = 88;
    static constexpr int padding = 8;

    explicit CatalogTileDelegate(CatalogItemView* view);

    // The cell: the tile and the gap on its left and top.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintCard(QPainter* p, const QRect& tile, const Product& product, const QFont& base) const;
    void paintAddTile(QPainter* p, const QRect& tile, const QFont& base) const;

    CatalogItemView* view_;
};

}  // namespace savdix
