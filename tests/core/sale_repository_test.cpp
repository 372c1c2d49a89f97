#include "core/common/errors.h"
#include "core/pos/sale_repository.h"
#include "selling_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace savdix {
namespace {

using Json = nlohmann::ordered_json;
using testkit::await;
using testkit::makeProduct;

SaleItem lineOf(const QString& saleId, const QString& id, const Product& product, double quantity,
                double discount = 0) {
    SaleItem item;
    item.id = id;
    item.saleId = saleId;
    item.productId = product.id;
    item.name = product.name;
    item.barcode = product.barcode;
    item.quantity = quantity;
    item.unitPrice = product.sellingPrice;
    item.costPrice = product.costPrice;
    item.discount = discount;
    item.vatRate = product.vatRate;
    item.lineTotal = product.sellingPrice * quantity - discount;
    item.vatAmount = item.lineTotal * 12 / 112;
    return item;
}

SalePayment paymentOf(const QString& saleId, const QString& id, const QString& method,
                      double amount) {
    SalePayment payment;
    payment.id = id;
    payment.saleId = saleId;
    payment.method = method;
    payment.amount = amount;
    return payment;
}

Sale saleOf(const QString& id, std::vector<SaleItem> items, std::vector<SalePayment> payments,
            const QString& soldAt = QStringLiteral("2026-03-14T09:30:00.000Z")) {
    Sale sale;
    sale.id = id;
    sale.branchId = QStringLiteral("b-1");
    sale.terminalId = QStringLiteral("t-1");
    sale.cashierId = QStringLiteral("u-1");
    sale.cashierCode = QStringLiteral("1001");
    sale.soldAt = soldAt;
    for (const auto& item : items) {
        sale.subtotal += item.unitPrice * item.quantity;
        sale.discountTotal += item.discount;
        sale.vatTotal += item.vatAmount;
        sale.total += item.lineTotal;
    }
    sale.items = std::move(items);
    sale.payments = std::move(payments);
    return sale;
}

class SaleRepositoryTest : public testkit::SellingDbTest {
protected:
    SaleRepositoryTest() {
        insertProducts({a, b, c, weighed});
    }

    // Three lines, two payments.
    Sale threeLineSale() {
        const QString id = QStringLiteral("sale-1");
        return saleOf(id,
                      {lineOf(id, QStringLiteral("l-1"), a, 2), lineOf(id, QStringLiteral("l-2"), b, 1),
                       lineOf(id, QStringLiteral("l-3"), c, 3, 3000)},
                      {paymentOf(id, QStringLiteral("p-1"), QStringLiteral("cash"), 20000),
                       paymentOf(id, QStringLiteral("p-2"), QStringLiteral("card"), 47000)});
    }

    Product a = makeProduct(QStringLiteral("a"), 5000, 10);
    Product b = makeProduct(QStringLiteral("b"), 7000, 10);
    Product c = makeProduct(QStringLiteral("c"), 10000, 10);
    Product weighed = makeProduct(QStringLiteral("w"), 45000, 20);
};

TEST_F(SaleRepositoryTest, CommitWritesTheSaleItsLinesPaymentsStockAndOneOutboxEvent) {
    const Sale sale = threeLineSale();
    await(sales->commitSale(sale));

    EXPECT_EQ(count("sales"), 1);
    EXPECT_EQ(count("sale_items"), 3);
    EXPECT_EQ(count("payments"), 2);
    EXPECT_DOUBLE_EQ(stockOf(a.id), 8);
    EXPECT_DOUBLE_EQ(stockOf(b.id), 9);
    EXPECT_DOUBLE_EQ(stockOf(c.id), 7);

    const auto stored = rows("SELECT * FROM sales");
    EXPECT_EQ(stored.at(0)["cashier_code"], "1001");
    EXPECT_EQ(stored.at(0)["status"], "completed");

    const auto queue = rows("SELECT * FROM sync_queue");
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0]["event_uid"], "id-1");
    EXPECT_EQ(queue[0]["sequence"], 1);
    EXPECT_EQ(queue[0]["entity_type"], "sale");
    EXPECT_EQ(queue[0]["entity_id"], "sale-1");
    EXPECT_EQ(queue[0]["operation"], "create");
    EXPECT_EQ(queue[0]["status"], "pending");
    EXPECT_EQ(queue[0]["attempts"], 0);
    EXPECT_TRUE(queue[0]["last_error"].is_null());
    EXPECT_TRUE(queue[0]["next_attempt_at"].is_null());
    EXPECT_EQ(queue[0]["created_at"], "2026-03-14T09:30:00.000Z");

    const Json payload = Json::parse(queue[0]["payload"].get<std::string>());
    EXPECT_EQ(payload, sale.toSyncPayload());
    EXPECT_FALSE(payload.contains("cashier_code"));
    EXPECT_EQ(payload["sync_status"], "local");
    EXPECT_EQ(payload["fiscal_status"], "pending");
}

TEST_F(SaleRepositoryTest, StoredLinesAndPaymentsComeBackInTheirOrder) {
    await(sales->commitSale(threeLineSale()));
    const auto items = await(sales->saleItems(QStringLiteral("sale-1")));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]["id"], "l-1");
    EXPECT_EQ(items[2]["id"], "l-3");
    EXPECT_DOUBLE_EQ(items[2]["discount"].get<double>(), 3000);
    const auto payments = await(sales->salePayments(QStringLiteral("sale-1")));
    ASSERT_EQ(payments.size(), 2u);
    EXPECT_EQ(payments[0]["method"], "cash");
    EXPECT_EQ(payments[1]["method"], "card");
    EXPECT_TRUE(payments[1]["tendered"].is_null());
}

TEST_F(SaleRepositoryTest, AFailedOutboxInsertLeavesNothingOfTheSaleButSpendsTheSequence) {
    refuseOutbox();
    EXPECT_THROW(await(sales->commitSale(threeLineSale())), DbError);

    EXPECT_EQ(count("sales"), 0);
    EXPECT_EQ(count("sale_items"), 0);
    EXPECT_EQ(count("payments"), 0);
    EXPECT_EQ(count("sync_queue"), 0);
    EXPECT_DOUBLE_EQ(stockOf(a.id), 10);
    EXPECT_DOUBLE_EQ(stockOf(b.id), 10);
    EXPECT_DOUBLE_EQ(stockOf(c.id), 10);
    EXPECT_EQ(await(db->nextSequence()), 2);
}

TEST_F(SaleRepositoryTest, StockGoesDownForASaleAndUpForARefundWithoutAnyLimit) {
    struct Case {
        const char* type;
        double quantity;
        double stockAfter;
    };
    const Case cases[] = {
        {"sale", 2.5, 17.5},
        {"refund", 2.5, 20},
        {"sale", 30, -10},  // stock may go below zero: the till sells what is on the counter
    };
    int n = 0;
    for (const auto& test : cases) {
        const QString id = QStringLiteral("s-%1").arg(++n);
        Sale sale = saleOf(id, {lineOf(id, id + QStringLiteral("-l"), weighed, test.quantity)},
                           {paymentOf(id, id + QStringLiteral("-p"), QStringLiteral("cash"), 1)});
        sale.type = QString::fromLatin1(test.type);
        await(sales->commitSale(sale));
        EXPECT_DOUBLE_EQ(stockOf(weighed.id), test.stockAfter) << test.type << " " << test.quantity;
    }
}

TEST_F(SaleRepositoryTest, RefundOfOneOfThreeTakesItsShareOfEveryAmount) {
    await(sales->commitSale(threeLineSale()));
    const Json saleRow = rows("SELECT * FROM sales").at(0);
    const auto items = await(sales->saleItems(QStringLiteral("sale-1")));
    const Json thirdLine = items.at(2);  // 3 × 10000 with 3000 off: total 27000
    const double storedVat = thirdLine["vat_amount"].get<double>();

    std::vector<RefundLine> lines{{thirdLine, 1}, {items.at(0), 0}};
    const Sale refund =
        await(sales->refund(QStringLiteral("b-1"), QStringLiteral("1001"), QStringLiteral("u-1"),
                            saleRow, lines, QStringLiteral("shift-1"), QStringLiteral("t-1")));

    EXPECT_EQ(refund.type, "refund");
    EXPECT_EQ(refund.refundOf, QStringLiteral("sale-1"));
    EXPECT_EQ(refund.shiftId, QStringLiteral("shift-1"));
    EXPECT_FALSE(refund.customerId.has_value());
    ASSERT_EQ(refund.items.size(), 1u);  // the line returning 0 is skipped
    const SaleItem& line = refund.items[0];
    EXPECT_EQ(line.productId, c.id);
    EXPECT_EQ(line.saleId, refund.id);
    EXPECT_DOUBLE_EQ(line.quantity, 1);
    EXPECT_DOUBLE_EQ(line.lineTotal, 9000);
    EXPECT_DOUBLE_EQ(line.discount, 1000);
    EXPECT_NEAR(line.vatAmount, storedVat / 3, 1e-9);
    EXPECT_DOUBLE_EQ(refund.subtotal, 10000);
    EXPECT_DOUBLE_EQ(refund.total, 9000);
    EXPECT_DOUBLE_EQ(refund.discountTotal, 1000);
    ASSERT_EQ(refund.payments.size(), 1u);
    EXPECT_EQ(refund.payments[0].method, "cash");
    EXPECT_DOUBLE_EQ(refund.payments[0].amount, 9000);
    EXPECT_FALSE(refund.payments[0].tendered.has_value());
    EXPECT_DOUBLE_EQ(refund.payments[0].change, 0);

    EXPECT_DOUBLE_EQ(stockOf(c.id), 8);  // 10 − 3 sold + 1 back
    const auto refunds = await(sales->refundsOf(QStringLiteral("sale-1")));
    ASSERT_EQ(refunds.size(), 1u);
    EXPECT_EQ(refunds[0]["id"], refund.id.toStdString());
    EXPECT_EQ(count("sync_queue"), 2);
    const Json payload =
        Json::parse(rows("SELECT payload FROM sync_queue WHERE sequence = 2").at(0)["payload"].get<std::string>());
    EXPECT_EQ(payload["type"], "refund");
    EXPECT_EQ(payload["refund_of"], "sale-1");
}

TEST_F(SaleRepositoryTest, RefundWithNothingReturnedIsStillCommittedWithAZeroPayout) {
    await(sales->commitSale(threeLineSale()));
    const Json saleRow = rows("SELECT * FROM sales").at(0);
    const auto items = await(sales->saleItems(QStringLiteral("sale-1")));
    std::vector<RefundLine> lines{{items.at(0), 0}, {items.at(1), -1}};
    const Sale refund = await(sales->refund(QStringLiteral("b-1"), std::nullopt, QStringLiteral("u-1"),
                                            saleRow, lines, std::nullopt, QStringLiteral("t-1")));
    EXPECT_TRUE(refund.items.empty());
    ASSERT_EQ(refund.payments.size(), 1u);
    EXPECT_DOUBLE_EQ(refund.payments[0].amount, 0);
    EXPECT_EQ(count("sales"), 2);
    EXPECT_DOUBLE_EQ(stockOf(a.id), 8);
}

TEST_F(SaleRepositoryTest, RefundOfDamagedRowsFailsBeforeAnythingIsWritten) {
    await(sales->commitSale(threeLineSale()));
    const Json saleRow = rows("SELECT * FROM sales").at(0);
    const Json line = await(sales->saleItems(QStringLiteral("sale-1"))).at(0);

    Json noId = saleRow;
    noId.erase("id");
    Json noProduct = line;
    noProduct.erase("product_id");
    Json noName = line;
    noName["name"] = nullptr;
    Json otherSale = line;
    otherSale["sale_id"] = "another-sale";

    struct Case {
        const char* what;
        Json sale;
        Json line;
    };
    const Case cases[] = {{"sale without id", noId, line},
                          {"line without product", saleRow, noProduct},
                          {"line without name", saleRow, noName},
                          {"line of another sale", saleRow, otherSale}};
    for (const auto& test : cases) {
        std::vector<RefundLine> lines{{test.line, 1}};
        EXPECT_THROW(await(sales->refund(QStringLiteral("b-1"), std::nullopt, QStringLiteral("u-1"),
                                         test.sale, lines, std::nullopt, QStringLiteral("t-1"))),
                     FormatError)
            << test.what;
    }
    EXPECT_EQ(count("sales"), 1);
    EXPECT_EQ(count("sync_queue"), 1);
    EXPECT_DOUBLE_EQ(stockOf(a.id), 8);
}

TEST_F(SaleRepositoryTest, RefundedQuantitiesAreSummedPerProductAcrossLinesAndRefunds) {
    const QString id = QStringLiteral("sale-1");
    // Two lines of the same product share one figure.
    await(sales->commitSale(saleOf(id,
                                   {lineOf(id, QStringLiteral("l-1"), a, 2), lineOf(id, QStringLiteral("l-2"), a, 3),
                                    lineOf(id, QStringLiteral("l-3"), weighed, 1.5)},
                                   {paymentOf(id, QStringLiteral("p-1"), QStringLiteral("cash"), 92500)})));
    const Json saleRow = rows("SELECT * FROM sales").at(0);
    EXPECT_TRUE(await(sales->refundedQtyByProduct(id)).empty());

    const auto items = await(sales->saleItems(id));
    std::vector<RefundLine> first{{items[0], 1}, {items[2], 0.25}};
    await(sales->refund(QStringLiteral("b-1"), std::nullopt, QStringLiteral("u-1"), saleRow, first,
                        std::nullopt, QStringLiteral("t-1")));
    std::vector<RefundLine> second{{items[1], 2}};
    await(sales->refund(QStringLiteral("b-1"), std::nullopt, QStringLiteral("u-1"), saleRow, second,
                        std::nullopt, QStringLiteral("t-1")));

    const auto returned = await(sales->refundedQtyByProduct(id));
    ASSERT_EQ(returned.size(), 2u);
    EXPECT_DOUBLE_EQ(returned.at(a.id), 3);
    EXPECT_DOUBLE_EQ(returned.at(weighed.id), 0.25);
    EXPECT_TRUE(await(sales->refundedQtyByProduct(QStringLiteral("other"))).empty());

    const auto refunds = await(sales->refundsOf(id));
    ASSERT_EQ(refunds.size(), 2u);
    EXPECT_GE(refunds[0]["sold_at"].get<std::string>(), refunds[1]["sold_at"].get<std::string>());
}

TEST_F(SaleRepositoryTest, RecentSalesFilterByCashierAndBranchNewestFirstAtMost200) {
    // 205 sales: cashiers u-0/u-1 alternate, branches b-0/b-1/b-2 rotate, one minute apart.
    std::vector<Sale> all;
    for (int i = 0; i < 205; ++i) {
        const QString id = QStringLiteral("s-%1").arg(i, 3, 10, QLatin1Char('0'));
        Sale sale = saleOf(id, {}, {},
                           QDateTime(QDate(2026, 3, 14), QTime(0, 0), QTimeZone::utc())
                               .addSecs(60 * i)
                               .toString(Qt::ISODateWithMs));
        sale.cashierId = QStringLiteral("u-%1").arg(i % 2);
        sale.branchId = QStringLiteral("b-%1").arg(i % 3);
        await(sales->commitSale(sale));
    }

    struct Case {
        std::optional<QString> branch;
        std::optional<QString> cashier;
        size_t expected;
        const char* newest;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 200, "s-204"},
        {std::nullopt, QStringLiteral("u-1"), 102, "s-203"},
        {QStringLiteral("b-2"), std::nullopt, 68, "s-203"},
        {QStringLiteral("b-0"), QStringLiteral("u-0"), 35, "s-204"},
        {QStringLiteral("b-9"), std::nullopt, 0, nullptr},
    };
    for (const auto& test : cases) {
        const auto found = await(sales->recentSales(test.branch, test.cashier));
        ASSERT_EQ(found.size(), test.expected) << test.branch.value_or("-").toStdString() << "/"
                                               << test.cashier.value_or("-").toStdString();
        if (test.newest) {
            EXPECT_EQ(found.front()["id"], test.newest);
            for (size_t i = 1; i < found.size(); ++i) {
                EXPECT_GT(found[i - 1]["sold_at"].get<std::string>(),
                          found[i]["sold_at"].get<std::string>());
            }
        }
    }
}

TEST_F(SaleRepositoryTest, ReceiptSaleRebuildsTheRecordWithDefaultsForAbsentValues) {
    await(sales->commitSale(threeLineSale()));
    const Json stored = rows("SELECT * FROM sales").at(0);
    const Sale full = await(sales->receiptSale(stored));
    EXPECT_EQ(full.items.size(), 3u);
    EXPECT_EQ(full.items[2].name, c.name);
    EXPECT_DOUBLE_EQ(full.items[2].discount, 3000);
    EXPECT_EQ(full.payments.size(), 2u);
    EXPECT_EQ(full.cashierCode, QStringLiteral("1001"));
    EXPECT_DOUBLE_EQ(full.total, 44000);
    EXPECT_FALSE(full.shiftId.has_value());

    // Only the id: every other value takes its default; lines and payments still come back.
    const Json bare = {{"id", "sale-1"}};
    const Sale rebuilt = await(sales->receiptSale(bare));
    EXPECT_EQ(rebuilt.branchId, QString());
    EXPECT_EQ(rebuilt.terminalId, QString());
    EXPECT_EQ(rebuilt.cashierId, QString());
    EXPECT_EQ(rebuilt.type, "sale");
    EXPECT_DOUBLE_EQ(rebuilt.total, 0);
    EXPECT_DOUBLE_EQ(rebuilt.subtotal, 0);
    EXPECT_EQ(rebuilt.soldAt, env.clock->utcIsoNow());
    EXPECT_EQ(rebuilt.items.size(), 3u);
    EXPECT_EQ(rebuilt.payments.size(), 2u);
}

TEST_F(SaleRepositoryTest, SyncIssuesListTheNewestTwentyRowsNotYetAcknowledged) {
    for (int i = 0; i < 25; ++i) {
        const QString id = QStringLiteral("s-%1").arg(i);
        await(sales->commitSale(saleOf(id, {}, {})));
    }
    await(db->run([](SQLite::Database& connection) {
        connection.exec("UPDATE sync_queue SET status = 'acked' WHERE sequence IN (25, 3)");
        connection.exec(
            "UPDATE sync_queue SET status = 'failed', attempts = 4, last_error = 'HTTP 500' "
            "WHERE sequence = 24");
    }));
    const auto issues = await(sales->syncIssues());
    ASSERT_EQ(issues.size(), 20u);
    std::vector<std::string> keys;
    for (const auto& [key, value] : issues[0].items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"entity_type", "status", "attempts", "last_error",
                                              "created_at"}));
    EXPECT_EQ(issues[0]["status"], "failed");
    EXPECT_EQ(issues[0]["attempts"], 4);
    EXPECT_EQ(issues[0]["last_error"], "HTTP 500");
    for (const auto& issue : issues) {
        EXPECT_NE(issue["status"], "acked");
    }
}

}  // namespace
}  // namespace savdix
