#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace savdix {

// One `products` row as the catalog download writes it (texts in UTF-8, ready to bind).
struct ProductRow {
    std::string id;
    std::string name;
    std::optional<std::string> barcode;
    std::optional<std::string> sku;
    std::optional<std::string> mxik;
    std::string unit;
    int isWeighted = 0;
    double sellingPrice = 0;
    double discountPercent = 0;
    double costPrice = 0;
    double vatRate = 12;
    double stock = 0;
    int trackStock = 1;
    std::optional<std::string> categoryId;
    std::optional<std::string> imageUrl;
};

struct CategoryRow {
    std::string id;
    std::string name;
};

// The address that picture paths are made absolute against: the base URL cut before the first
// "/api" of its path. The host is skipped on purpose: a host named "api.shop.example" must not be
// cut inside its name.
QString serverOrigin(const QString& baseUrl);

// Where a product's picture is fetched from: NULL for no picture; anything under "/storage" is
// served by our own server whatever host the server wrote; a relative path is made absolute
// against the origin; another absolute address is kept.
std::optional<std::string> imageAddress(const nlohmann::ordered_json& imageUrl,
                                        const QString& origin);

// Inactive entries (false or the number 0) are never stored.
bool isInactiveProduct(const nlohmann::ordered_json& product);

// The mappings of the wire objects to rows. A member of the wrong type (a price sent as text, an
// object where a text belongs, a missing id or name) throws FormatError, which fails the page.
ProductRow productRow(const nlohmann::ordered_json& product, const QString& origin);
CategoryRow categoryRow(const nlohmann::ordered_json& category);

}  // namespace savdix
