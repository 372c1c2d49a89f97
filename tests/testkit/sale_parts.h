#pragma once
// Sales built by hand for tests of what a sale looks like (receipt text, receipt sheet): lines,
// payments and a sale whose totals follow from its lines.

#include "core/models/sale.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace savdix::testkit {

// A line of `quantity` at `price`, less the line's discount; `vat` is contained in its total.
inline SaleItem saleItem(const QString& name, double quantity, double price, double discount = 0, double vat = 0) {
    SaleItem i;
    i.name = name;
    i.quantity = quantity;
    i.unitPrice = price;
    i.discount = discount;
    i.lineTotal = price * quantity - discount;
    i.vatAmount = vat;
    return i;
}

// A payment; cash handed over gives its change.
inline SalePayment salePayment(const char* method, double amount, std::optional<double> tendered = std::nullopt,
                               std::optional<QString> provider = std::nullopt) {
    SalePayment p;
    p.method = QString::fromLatin1(method);
    p.amount = amount;
    p.tendered = tendered;
    p.change = tendered ? std::max(0.0, *tendered - amount) : 0.0;
    p.provider = std::move(provider);
    return p;
}

// A sale of these lines and payments, sold at `soldAt` (UTC, as stored).
inline Sale saleOf(std::vector<SaleItem> items, std::vector<SalePayment> payments, QString soldAt) {
    Sale sale;
    sale.soldAt = std::move(soldAt);
    for (const auto& i : items) {
        sale.subtotal += i.unitPrice * i.quantity;
        sale.discountTotal += i.discount;
        sale.vatTotal += i.vatAmount;
        sale.total += i.lineTotal;
    }
    sale.items = std::move(items);
    sale.payments = std::move(payments);
    return sale;
}

}  // namespace savdix::testkit
