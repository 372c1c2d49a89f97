#pragma once

#include "core/models/product.h"

#include <algorithm>

namespace savdix {

// One line of the cart: the product as it was when it entered, how much, and the discount of
// the whole line in so'm. Totals are derived on every read and never rounded.
struct CartLine {
    Product product;
    double quantity = 0;
    double discount = 0;

    // The discount a quantity earns from the product's percentage.
    static double discountFor(const Product& product, double quantity) {
        return product.discountPercent > 0
                   ? product.sellingPrice * quantity * product.discountPercent / 100
                   : 0.0;
    }

    // A line whose discount follows from its product and quantity.
    static CartLine of(Product product, double quantity) {
        const double discount = discountFor(product, quantity);
        return CartLine{std::move(product), quantity, discount};
    }

    // A discount above the price (over 100 %) gives nothing away beyond the line itself.
    double lineTotal() const {
        return std::max(0.0, product.sellingPrice * quantity - discount);
    }
    // Prices include VAT: this is the part of lineTotal that is VAT. A rate of -100 % or
    // below is no rate at all and contains nothing (rather than dividing by zero).
    double vatAmount() const {
        const double total = lineTotal();
        const double factor = 1 + product.vatRate / 100;
        return factor > 0 ? total - total / factor : 0.0;
    }

    CartLine withQuantity(double nextQuantity) const { return of(product, nextQuantity); }

    bool operator==(const CartLine&) const = default;
};

}  // namespace savdix
