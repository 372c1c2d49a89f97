#pragma once

#include <QStyledItemDelegate>

namespace savdix {

class CatalogItemView;

// Paints the rows of a list view: a product row (greyed when it can not be tapped) or the
// add-product row.
class CatalogRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int thumbSize = 44;

    explicit CatalogRowDelegate(CatalogItemView* view);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CatalogItemView* view_;
};

}  // namespace savdix
