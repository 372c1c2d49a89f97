/*
 * Checks how Sale turns into its database row and its sync payload: key order, the constant status
 * values, absent values written as null, and numbers written as reals even when whole.
 * wholeAmountSale supplies one line and one cash payment with whole amounts. keysOf reads key
 * order from the ordered JSON, so order is compared and not just content.
 */
#include "core/models/sale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace savdix {
namespace {

using Json = nlohmann::ordered_json;

// ordered_json keeps keys in insertion order, so the list shows the order in which the serializer
// wrote them.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) {
        keys.push_back(key);
    }
    return keys;
}

Sale wholeAmountSale() {
    Sale sale;
    sale.id = QStringLiteral("s-1");
    sale.branchId = QStringLiteral("b-1");
    sale.terminalId = QStringLiteral("t-1");
    sale.cashierId = QStringLiteral("u-1");
    sale.cashierCode = QStringLiteral("1001");
    sale.subtotal = 12000;
    sale.total = 12000;
    // The VAT share of 12000, about 1285.71, is also used as the line's vatAmount so the two
    // agree.
    sale.vatTotal = 12000.0 * 12 / 112;
    sale.soldAt = QStringLiteral("2026-03-14T09:30:00.000Z");
    SaleItem item;
    item.id = QStringLiteral("i-1");
    item.saleId = sale.id;
    item.productId = QStringLiteral("p-1");
    item.name = QStringLiteral("Non");
    item.quantity = 1;
    item.unitPrice = 12000;
    item.costPrice = 9000;
    item.vatRate = 12;
    item.vatAmount = sale.vatTotal;
    item.lineTotal = 12000;
    sale.items.push_back(item);
    SalePayment payment;
    payment.id = QStringLiteral("pay-1");
    payment.saleId = sale.id;
    payment.method = QStringLiteral("cash");
    payment.amount = 12000;
    // 20000 tendered for 12000 leaves 8000 change.
    payment.tendered = 20000;
    payment.change = 8000;
    sale.payments.push_back(payment);
    return sale;
}

// status, sync_status and fiscal_status come out as fixed values though the sale never sets them;
// shift_id and receipt_number were never set, so they are null.
TEST(SaleRecord, RowHasItsEighteenColumnsInOrderWithTheConstantStates) {
    const Json row = wholeAmountSale().toRow();
    EXPECT_EQ(keysOf(row),
              (std::vector<std::string>{"id", "branch_id", "terminal_id", "shift_id", "cashier_id",
                                        "cashier_code", "customer_id", "receipt_number", "type",
                                        "refund_of", "subtotal", "discount_total", "vat_total",
                                        "total", "status", "sync_status", "fiscal_status",
                                        "sold_at"}));
    EXPECT_EQ(row["status"], "completed");
    EXPECT_EQ(row["sync_status"], "local");
    EXPECT_EQ(row["fiscal_status"], "pending");
    EXPECT_EQ(row["cashier_code"], "1001");
    EXPECT_TRUE(row["shift_id"].is_null());
    EXPECT_TRUE(row["receipt_number"].is_null());
}

// The payload is the row without cashier_code, followed by items and payments arrays, each with
// its own fixed key order.
TEST(SaleRecord, PayloadDropsTheCashierCodeAndAppendsLinesAndPayments) {
    const Json payload = wholeAmountSale().toSyncPayload();
    EXPECT_EQ(keysOf(payload),
              (std::vector<std::string>{"id", "branch_id", "terminal_id", "shift_id", "cashier_id",
                                        "customer_id", "receipt_number", "type", "refund_of",
                                        "subtotal", "discount_total", "vat_total", "total",
                                        "status", "sync_status", "fiscal_status", "sold_at",
                                        "items", "payments"}));
    EXPECT_EQ(keysOf(payload["items"][0]),
              (std::vector<std::string>{"id", "sale_id", "product_id", "name", "barcode", "mxik",
                                        "quantity", "unit_price", "cost_price", "discount",
                                        "vat_rate", "vat_amount", "line_total", "mark_code"}));
    EXPECT_EQ(keysOf(payload["payments"][0]),
              (std::vector<std::string>{"id", "sale_id", "method", "amount", "tendered", "change",
                                        "reference", "provider"}));
}

// The server reads amounts as reals: a whole amount must still carry its ".0".
TEST(SaleRecord, PayloadWritesWholeAmountsAsRealsAndAbsentValuesAsNull) {
    Sale sale = wholeAmountSale();
    // Clearing tendered and zeroing change covers both cases: an absent optional becomes null,
    // while a zero amount stays a number.
    sale.payments.front().tendered.reset();
    sale.payments.front().change = 0;
    // The dumped text is searched rather than the parsed JSON, since what matters is how each
    // number is written.
    const std::string text = sale.toSyncPayload().dump();
    for (const char* expected :
         {"\"subtotal\":12000.0", "\"discount_total\":0.0", "\"total\":12000.0",
          "\"quantity\":1.0", "\"unit_price\":12000.0", "\"cost_price\":9000.0",
          "\"vat_rate\":12.0", "\"line_total\":12000.0", "\"amount\":12000.0",
          "\"tendered\":null", "\"change\":0.0", "\"barcode\":null", "\"mark_code\":null",
          "\"provider\":null", "\"reference\":null", "\"customer_id\":null",
          "\"refund_of\":null"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " missing in " << text;
    }
}

TEST(SaleRecord, FractionalQuantitiesAreKeptUnrounded) {
    Sale sale = wholeAmountSale();
    sale.items.front().quantity = 1.255;
    sale.items.front().lineTotal = 56250.123456;
    // The parse round trip shows the values come out at full precision: 1.255 and 56250.123456 are
    // not rounded.
    const Json item = Json::parse(sale.toSyncPayload().dump())["items"][0];
    EXPECT_DOUBLE_EQ(item["quantity"].get<double>(), 1.255);
    EXPECT_DOUBLE_EQ(item["line_total"].get<double>(), 56250.123456);
}

}  // namespace
}  // namespace savdix
