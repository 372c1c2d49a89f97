/*
 * Keeps the products of one list and maps view rows to them. Row 0 is reserved for the add entry
 * when withAddEntry_ is set, shifting the products down by one. setProducts swaps everything in
 * one model reset.
 */
#include "ui/pos/catalog_product_model.h"

namespace savdix {

CatalogProductModel::CatalogProductModel(bool withAddEntry, QObject* parent)
    : QAbstractListModel(parent), withAddEntry_(withAddEntry) {}

int CatalogProductModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    return static_cast<int>(products_.size()) + (withAddEntry_ ? 1 : 0);
}

QVariant CatalogProductModel::data(const QModelIndex& index, int role) const {
    // productAt bounds-checks the row itself, so an invalid index (row −1) yields null before
    // isValid is consulted.
    const Product* product = productAt(index.row());
    if (!index.isValid() || !product || role != Qt::DisplayRole) {
        return {};
    }
    return product->name;
}

void CatalogProductModel::setProducts(std::vector<Product> products) {
    beginResetModel();
    products_ = std::move(products);
    endResetModel();
}

const Product* CatalogProductModel::productAt(int row) const {
    // With the add entry, row 0 maps to −1 and is rejected, and row 1 is products_[0].
    const int at = row - (withAddEntry_ ? 1 : 0);
    if (at < 0 || at >= static_cast<int>(products_.size())) {
        return nullptr;
    }
    return &products_[static_cast<std::size_t>(at)];
}

}  // namespace savdix
