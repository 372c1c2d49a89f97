#pragma once

#include <QString>

namespace savdix {

struct Product;

// What a tile of the product grid says about its product.
struct TileTexts {
    QString discountBadge;  // "-15%"; empty without a discount
    QString stockBadge;     // "Qoldiq: 12" or "Qolmagan"; empty for an untracked product
    bool soldOut = false;   // tracked with nothing left: red badge, the tile at 55 %
    QString regularPrice;   // struck through above the price; empty without a discount
    QString price;          // the price to pay, "8 500 so'm"
};
TileTexts tileTexts(const Product& product);

// What a row of the product list says: the list shows the regular price only.
struct RowTexts {
    QString title;
    QString subtitle;  // the unit; or the stock and unit; or that it is out of stock
    QString price;     // "10 000 soʻm"
    bool enabled = true;
};
RowTexts rowTexts(const Product& product);

// The grid writes " so'm" with a plain apostrophe, the list and the picker " soʻm".
inline constexpr const char16_t* tileSum = u" so'm";
inline constexpr const char16_t* listSum = u" soʻm";

}  // namespace savdix
