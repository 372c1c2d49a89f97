/*
 * Turns a scanned code into a product and quantity. lookUpScan tries the code as a barcode first,
 * then parses it as a scale label and looks up the label's PLU. scaleQuantity converts the label's
 * weight or price into a quantity for that product.
 */
#include "core/pos/scan_lookup.h"

#include <cmath>

namespace savdix {

double scaleQuantity(const ScaleScan& scan, const Product& product) {
    double quantity = scan.weight;
    if (scan.priceFlag) {
        // For example, a label price of 15 000 with a selling price of 60 000 gives 0.25.
        quantity = product.sellingPrice > 0 ? scan.price / product.sellingPrice : 0;
    }
    // A non-finite result, from the weight or from the division, becomes 0, which lookUpScan
    // rejects.
    if (!std::isfinite(quantity)) {
        return 0;
    }
    // Written with three decimals and read back, as the label's grams are.
    return QString::number(quantity, 'f', 3).toDouble();
}

QCoro::Task<std::optional<ScannedItem>> lookUpScan(std::shared_ptr<ProductRepository> products,
                                                   QString code) {
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) {
        co_return std::nullopt;
    }
    std::optional<Product> byBarcode = co_await products->findByBarcode(trimmed);
    if (byBarcode) {
        // A barcode match rings up one unit with no scale data attached.
        ScannedItem item{*byBarcode, 1, std::nullopt};
        co_return item;
    }
    const std::optional<ScaleScan> scan = parseScaleBarcode(trimmed);
    if (!scan) {
        co_return std::nullopt;
    }
    std::optional<Product> byPlu = co_await products->findByPlu(scan->plu);
    if (!byPlu) {
        co_return std::nullopt;
    }
    const double quantity = scaleQuantity(*scan, *byPlu);
    // Rejects 0 and negatives. After rounding to three decimals, any quantity below 0.0005 has
    // become 0 and is rejected too.
    if (!(quantity > 0)) {
        co_return std::nullopt;
    }
    ScannedItem item{*byPlu, quantity, scan};
    co_return item;
}

}  // namespace savdix
