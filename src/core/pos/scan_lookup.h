#pragma once

#include "core/catalog/product_repository.h"
#include "core/catalog/scale_barcode.h"
#include "core/models/product.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace savdix {

// What one scanned code rings up.
struct ScannedItem {
    Product product;
    double quantity = 1;
    std::optional<ScaleScan> scale;  // present when the code was read as a scale label

    bool operator==(const ScannedItem&) const = default;
};

// A scale label's quantity of `product`: the weight, or for a label that carries a price, the
// price over the product's selling price (0 when that is not above 0); to the nearest 0.001.
double scaleQuantity(const ScaleScan& scan, const Product& product);

// Looks a scanned code up (`code` is trimmed here): first as a barcode, which rings up one
// unit, so a product whose barcode looks like a scale label is still found as itself; then as a
// scale label, by its PLU. Nothing when no active product fits or the label's quantity is not
// above 0: the caller treats the code as a search text. Throws DbError when a read fails.
QCoro::Task<std::optional<ScannedItem>> lookUpScan(std::shared_ptr<ProductRepository> products,
                                                   QString code);

}  // namespace savdix
