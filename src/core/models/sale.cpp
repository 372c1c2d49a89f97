/*
 * Converts sale lines, payments and whole sales between their structs and the JSON used for stored
 * rows and for the server. The fromRow readers go through the mapread helpers and fill a default
 * for each absent member. toMap and toRow write every member under its column name in a fixed
 * order, which ordered_json keeps; absent texts become null and amounts pass through real().
 * toSyncPayload starts from toRow and adds the item and payment maps, so a change to a column list
 * reaches both the stored row and the pushed payload.
 */
#include "core/models/sale.h"

#include "core/models/map_read.h"

namespace savdix {

namespace {

using Json = nlohmann::ordered_json;

// Absent text is written as JSON null, not as an empty string, so a row keeps "no barcode" apart
// from "".
Json textOrNull(const std::optional<QString>& value) {
    return value ? Json(value->toStdString()) : Json(nullptr);
}

// A double always: nlohmann writes it with ".0" when whole, as the server expects a real.
Json real(double value) {
    return Json(value);
}

// A payment without a tendered amount, such as a card payment, gets null rather than 0.
Json realOrNull(const std::optional<double>& value) {
    return value ? real(*value) : Json(nullptr);
}

}  // namespace

// A refund gives 0 whatever its payments are. For a sale paid 30000 cash and 20000 credit the sum
// is 20000; with two credit payments of 5000 and 7000 it is 12000.
double Sale::creditAmount() const {
    if (isRefund()) {
        return 0;
    }
    double sum = 0;
    for (const auto& payment : payments) {
        // The comparison is exact and case-sensitive, so only the method text "credit" counts.
        if (payment.method == QLatin1String("credit")) {
            sum += payment.amount;
        }
    }
    return sum;
}

// Ids and name fall back to empty text instead of throwing; only a member of the wrong type fails
// the read.
SaleItem SaleItem::fromRow(const Json& row) {
    using namespace mapread;
    SaleItem item;
    item.id = textOr(row, "id", {});
    item.saleId = textOr(row, "sale_id", {});
    item.productId = textOr(row, "product_id", {});
    item.name = textOr(row, "name", {});
    item.barcode = optionalText(row, "barcode");
    item.mxik = optionalText(row, "mxik");
    item.quantity = realOr(row, "quantity", 0);
    item.unitPrice = realOr(row, "unit_price", 0);
    item.costPrice = realOr(row, "cost_price", 0);
    item.discount = realOr(row, "discount", 0);
    // An absent vat_rate reads as 0 here, while a product's absent rate defaults to 12.
    item.vatRate = realOr(row, "vat_rate", 0);
    item.vatAmount = realOr(row, "vat_amount", 0);
    item.lineTotal = realOr(row, "line_total", 0);
    item.markCode = optionalText(row, "mark_code");
    return item;
}

SalePayment SalePayment::fromRow(const Json& row) {
    using namespace mapread;
    SalePayment payment;
    payment.id = textOr(row, "id", {});
    payment.saleId = textOr(row, "sale_id", {});
    // A row without a method counts as cash, so creditAmount never counts it.
    payment.method = textOr(row, "method", QStringLiteral("cash"));
    payment.amount = realOr(row, "amount", 0);
    // Kept optional so an absent tendered value round-trips through toMap as null.
    payment.tendered = optionalReal(row, "tendered");
    payment.change = realOr(row, "change", 0);
    payment.reference = optionalText(row, "reference");
    payment.provider = optionalText(row, "provider");
    return payment;
}

Json SaleItem::toMap() const {
    Json map = Json::object();
    map["id"] = id.toStdString();
    map["sale_id"] = saleId.toStdString();
    map["product_id"] = productId.toStdString();
    map["name"] = name.toStdString();
    map["barcode"] = textOrNull(barcode);
    map["mxik"] = textOrNull(mxik);
    map["quantity"] = real(quantity);
    map["unit_price"] = real(unitPrice);
    map["cost_price"] = real(costPrice);
    map["discount"] = real(discount);
    map["vat_rate"] = real(vatRate);
    map["vat_amount"] = real(vatAmount);
    map["line_total"] = real(lineTotal);
    map["mark_code"] = textOrNull(markCode);
    return map;
}

Json SalePayment::toMap() const {
    Json map = Json::object();
    map["id"] = id.toStdString();
    map["sale_id"] = saleId.toStdString();
    map["method"] = method.toStdString();
    map["amount"] = real(amount);
    map["tendered"] = realOrNull(tendered);
    map["change"] = real(change);
    map["reference"] = textOrNull(reference);
    map["provider"] = textOrNull(provider);
    return map;
}

// Keys are inserted in column order, and ordered_json writes them in that same order.
Json Sale::toRow() const {
    Json row = Json::object();
    row["id"] = id.toStdString();
    row["branch_id"] = branchId.toStdString();
    row["terminal_id"] = terminalId.toStdString();
    row["shift_id"] = textOrNull(shiftId);
    row["cashier_id"] = cashierId.toStdString();
    row["cashier_code"] = textOrNull(cashierCode);
    row["customer_id"] = textOrNull(customerId);
    row["receipt_number"] = textOrNull(receiptNumber);
    row["type"] = type.toStdString();
    row["refund_of"] = textOrNull(refundOf);
    row["subtotal"] = real(subtotal);
    row["discount_total"] = real(discountTotal);
    row["vat_total"] = real(vatTotal);
    row["total"] = real(total);
    // The three states come from constants, not from members, so every row built here says
    // completed, local and pending.
    row["status"] = statusCompleted;
    row["sync_status"] = syncLocal;
    row["fiscal_status"] = fiscalPending;
    row["sold_at"] = soldAt.toStdString();
    return row;
}

Json Sale::toSyncPayload() const {
    Json payload = toRow();
    // cashier_code stays in the local row but is removed before sending; the other keys keep their
    // order.
    payload.erase("cashier_code");
    Json itemMaps = Json::array();
    for (const auto& item : items) {
        itemMaps.push_back(item.toMap());
    }
    Json paymentMaps = Json::array();
    for (const auto& payment : payments) {
        paymentMaps.push_back(payment.toMap());
    }
    // "items" and "payments" are added after sold_at, each in the sale's own order.
    payload["items"] = std::move(itemMaps);
    payload["payments"] = std::move(paymentMaps);
    return payload;
}

}  // namespace savdix
