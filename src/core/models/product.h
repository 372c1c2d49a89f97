#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace savdix {

// One catalog entry as the till sells it. The keys of fromMap/toMap are the columns of
// `products`, so the same reader serves a database row and a parked cart's stored JSON.
struct Product {
    QString id;
    QString name;
    std::optional<QString> barcode;
    std::optional<QString> sku;
    std::optional<QString> mxik;
    QString unit = QStringLiteral("pcs");
    bool isWeighted = false;
    double sellingPrice = 0;
    double discountPercent = 0;
    double costPrice = 0;
    double vatRate = 12;
    double stock = 0;
    bool trackStock = true;
    std::optional<QString> categoryId;
    std::optional<QString> imageUrl;

    // Reads a row or a stored object. Absent and null members take the defaults above; a member
    // of the wrong type (or a missing id or name) throws FormatError. Members that are not
    // fields (is_active, updated_at) are ignored.
    static Product fromMap(const nlohmann::ordered_json& map);
    // Exactly the fifteen members in field order; absent texts as null, flags as 1 or 0.
    nlohmann::ordered_json toMap() const;

    // The unit price after the product's own discount; the regular price without one.
    double discountedPrice() const {
        return discountPercent > 0 ? sellingPrice * (1 - discountPercent / 100) : sellingPrice;
    }

    Product withStock(double nextStock) const {
        Product next = *this;
        next.stock = nextStock;
        return next;
    }

    bool operator==(const Product&) const = default;
};

}  // namespace savdix
