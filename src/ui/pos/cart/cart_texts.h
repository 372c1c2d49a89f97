#pragma once

#include <QString>

namespace savdix {

struct CartLine;
struct ParkedCart;
struct Product;

// What the cart panel, the keypad and the held carts write, in one place so that the cashier
// reads the same words wherever a figure appears.

// "Qoldiq yetarli emas — Qatiq (mavjud: 2 dona)": a tracked product's stock does not allow
// the quantity asked for.
QString notEnoughStockText(const Product& product);

// Under a line's name: the unit price after the product's discount, " soʻm × ", the quantity
// and the unit ("12 000 soʻm × 2 dona").
QString linePriceText(const CartLine& line);

// The footer's total: "9 000 so'm".
QString cartTotalText(double total);

// The held-carts chip: "Kutishda", or "Kutishda (2)" once a cart is held.
QString heldChipText(int heldCount);

// Under a held cart's label: "3 mahsulot · 9 000 soʻm", and "  ·  14:05" when its moment of
// parking can be read.
QString parkedCartSubtitle(const ParkedCart& cart);

}  // namespace savdix
