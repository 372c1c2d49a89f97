/*
 * Turns a product into the strings its grid tile and its list row show: badges, prices with their
 * currency suffix, the stock line, and whether the entry can be tapped.
 */
#include "ui/pos/catalog_texts.h"

#include "core/i18n/app_strings.h"
#include "core/models/product.h"
#include "ui/pos/catalog_paint.h"
#include "ui/pos/catalog_product_model.h"
#include "ui/pos/qty_format.h"

namespace savdix {

TileTexts tileTexts(const Product& product) {
    TileTexts texts;
    const bool discounted = product.discountPercent > 0;
    if (discounted) {
        texts.discountBadge = QStringLiteral("-") + qtyFmt(product.discountPercent) + QStringLiteral("%");
        // The struck regular price gets no suffix, so only the price shown below it carries the
        // currency.
        texts.regularPrice = priceText(product.sellingPrice, QString());
    }
    texts.soldOut = CatalogProductModel::soldOut(product);
    if (product.trackStock) {
        texts.stockBadge = texts.soldOut ? L::t(QStringLiteral("out_of_stock"))
                                         : L::t(QStringLiteral("stock")) + QStringLiteral(": ") + qtyFmt(product.stock);
    }
    texts.price = priceText(product.discountedPrice(), QString::fromUtf16(tileSum));
    return texts;
}

RowTexts rowTexts(const Product& product) {
    RowTexts texts;
    texts.title = product.name;
    if (!product.trackStock) {
        texts.subtitle = product.unit;
    } else if (product.stock <= 0) {
        texts.subtitle = L::t(QStringLiteral("out_of_stock"));
    } else {
        texts.subtitle = L::t(QStringLiteral("stock")) + QStringLiteral(": ") + qtyFmt(product.stock) +
                         QLatin1Char(' ') + product.unit;
    }
    texts.price = priceText(product.sellingPrice, QString::fromUtf16(listSum));
    // Tappability follows the model's sold-out rule rather than the stock test above.
    texts.enabled = !CatalogProductModel::soldOut(product);
    return texts;
}

}  // namespace savdix
