#pragma once

#include "core/models/product.h"

namespace savdix {

// The one list of a product's members with their defaults, for every kind of source a product
// is read from (a JSON object, a database row). `Source` answers:
//   requiredText(key) -> QString, optionalText(key) -> std::optional<QString>,
//   real(key, fallback) -> double, isWeighted() -> bool, trackStock() -> bool,
// each throwing FormatError for a value of the wrong type.
template <typename Source>
Product readProductFields(const Source& source) {
    Product p;
    p.id = source.requiredText("id");
    p.name = source.requiredText("name");
    p.barcode = source.optionalText("barcode");
    p.sku = source.optionalText("sku");
    p.mxik = source.optionalText("mxik");
    p.unit = source.optionalText("unit").value_or(QStringLiteral("pcs"));
    p.isWeighted = source.isWeighted();
    p.sellingPrice = source.real("selling_price", 0);
    p.discountPercent = source.real("discount_percent", 0);
    p.costPrice = source.real("cost_price", 0);
    p.vatRate = source.real("vat_rate", 12);
    p.stock = source.real("stock", 0);
    p.trackStock = source.trackStock();
    p.categoryId = source.optionalText("category_id");
    p.imageUrl = source.optionalText("image_url");
    return p;
}

}  // namespace savdix
