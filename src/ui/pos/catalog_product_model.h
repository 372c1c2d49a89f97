#pragma once

#include "core/models/product.h"

#include <QAbstractListModel>

#include <vector>

namespace savdix {

// The products of one view of the product area, in the order given, optionally after an
// add-product entry (the favorite views). Holds records only; the delegates paint them.
class CatalogProductModel : public QAbstractListModel {
    Q_OBJECT
public:
    CatalogProductModel(bool withAddEntry, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // Qt::DisplayRole: the product's name, or nothing for the add entry.
    QVariant data(const QModelIndex& index, int role) const override;

    void setProducts(std::vector<Product> products);
    const std::vector<Product>& products() const { return products_; }

    bool hasAddEntry() const { return withAddEntry_; }
    bool isAddEntry(int row) const { return withAddEntry_ && row == 0; }
    // The product of a row; null for the add entry and rows out of range.
    const Product* productAt(int row) const;

    // A tracked product with nothing left: dimmed on tiles, and rows of it can not be tapped.
    static bool soldOut(const Product& product) { return product.trackStock && product.stock <= 0; }

private:
    std::vector<Product> products_;
    bool withAddEntry_;
};

}  // namespace savdix
