/*
 * Exercises the sale repository against the SellingDbTest database. Each test builds sales with
 * the local lineOf, paymentOf and saleOf helpers and writes them through commitSale or refund. It
 * then reads the tables back with the fixture's count, rows, scalar and stockOf helpers, or
 * through the repository's own readers. The fixture constructor seeds four products before every
 * test, so every stock figure starts from their initial stock. Refund tests first fetch the
 * committed sale as a StoredSale from recentSales and its lines from saleItems, because refund
 * works from stored rows. CreditSaleTest adds an indebted customer so the credit path is checked
 * on the same sales.
 */
#include "core/common/errors.h"
#include "core/pos/sale_repository.h"
#include "selling_fixture.h"
#include "testkit/sale_parts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace savdix {
namespace {

using Json = nlohmann::ordered_json;
using testkit::await;
using testkit::makeProduct;

// Builds a line from the product's own prices and VAT rate; the caller supplies the ids so each
// line stays distinct within the database.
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
    // The discount comes off the whole line, not each unit: for c, 3 × 10000 − 3000 gives 27000.
    item.lineTotal = product.sellingPrice * quantity - discount;
    // VAT is the 12/112 share of the VAT-inclusive total, whatever product.vatRate holds, so 27000
    // carries about 2892.86; the refund test only compares against this stored figure divided by
    // three.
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

// Wraps testkit::saleOf, which receives the lines and payments, then sets the id and the branch,
// terminal and cashier values that the filter and receipt tests read back. The default soldAt is
// also the created_at expected on the outbox row.
Sale saleOf(const QString& id, std::vector<SaleItem> items, std::vector<SalePayment> payments,
            const QString& soldAt = QStringLiteral("2026-03-14T09:30:00.000Z")) {
    Sale sale = testkit::saleOf(std::move(items), std::move(payments), soldAt);
    sale.id = id;
    sale.branchId = QStringLiteral("b-1");
    sale.terminalId = QStringLiteral("t-1");
    sale.cashierId = QStringLiteral("u-1");
    sale.cashierCode = QStringLiteral("1001");
    return sale;
}

// Each test starts with a, b and c in stock at 10 and weighed at 20; every stockOf assertion
// subtracts from those figures.
class SaleRepositoryTest : public testkit::SellingDbTest {
protected:
    SaleRepositoryTest() {
        insertProducts({a, b, c, weighed});
    }

    // Three lines, two payments.
    Sale threeLineSale() {
        // Lines total 2 × 5000 + 7000 + 27000 = 44000, the figure the receipt test expects; the
        // two payment amounts are what the credit tests relabel as card and credit.
        const QString id = QStringLiteral("sale-1");
        return saleOf(id,
                      {lineOf(id, QStringLiteral("l-1"), a, 2), lineOf(id, QStringLiteral("l-2"), b, 1),
                       lineOf(id, QStringLiteral("l-3"), c, 3, 3000)},
                      {paymentOf(id, QStringLiteral("p-1"), QStringLiteral("cash"), 20000),
                       paymentOf(id, QStringLiteral("p-2"), QStringLiteral("card"), 47000)});
    }

    // Finds the sale through the unfiltered recent list, which holds at most 200 rows, so it suits
    // tests with few sales. A miss records a failure and returns an empty StoredSale so the rest
    // of the test still runs.
    StoredSale storedSale(const QString& id) {
        for (const auto& stored : await(sales->recentSales(std::nullopt, std::nullopt)).records) {
            if (stored.id() == id) {
                return stored;
            }
        }
        ADD_FAILURE() << "no stored sale " << id.toStdString();
        return {};
    }

    // Fails the test if any line row could not be read, so callers get every line or a reported
    // failure.
    std::vector<SaleItem> itemsOf(const QString& id) {
        const auto list = await(sales->saleItems(id));
        EXPECT_TRUE(list.complete());
        return list.records;
    }

    // The third argument is the starting stock, as the stock assertions after each commit show.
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
    // 10 − 2, 10 − 1 and 10 − 3 for the three lines.
    EXPECT_DOUBLE_EQ(stockOf(a.id), 8);
    EXPECT_DOUBLE_EQ(stockOf(b.id), 9);
    EXPECT_DOUBLE_EQ(stockOf(c.id), 7);

    const auto stored = rows("SELECT * FROM sales");
    EXPECT_EQ(stored.at(0)["cashier_code"], "1001");
    EXPECT_EQ(stored.at(0)["status"], "completed");

    const auto queue = rows("SELECT * FROM sync_queue");
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0]["event_uid"], "id-1");
    // The first commit of a test gets sequence 1, which the sync-issue test relies on when it
    // marks rows by sequence number.
    EXPECT_EQ(queue[0]["sequence"], 1);
    EXPECT_EQ(queue[0]["entity_type"], "sale");
    EXPECT_EQ(queue[0]["entity_id"], "sale-1");
    EXPECT_EQ(queue[0]["operation"], "create");
    EXPECT_EQ(queue[0]["status"], "pending");
    EXPECT_EQ(queue[0]["attempts"], 0);
    EXPECT_TRUE(queue[0]["last_error"].is_null());
    EXPECT_TRUE(queue[0]["next_attempt_at"].is_null());
    // created_at is the sale's soldAt, not a clock reading.
    EXPECT_EQ(queue[0]["created_at"], "2026-03-14T09:30:00.000Z");

    // The payload is stored as JSON text and, once parsed, must equal toSyncPayload exactly, so
    // any change to that serialization shows here. The cashier code kept on the sales row stays
    // out of it.
    const Json payload = Json::parse(queue[0]["payload"].get<std::string>());
    EXPECT_EQ(payload, sale.toSyncPayload());
    EXPECT_FALSE(payload.contains("cashier_code"));
    EXPECT_EQ(payload["sync_status"], "local");
    EXPECT_EQ(payload["fiscal_status"], "pending");
}

TEST_F(SaleRepositoryTest, StoredLinesAndPaymentsComeBackInTheirOrder) {
    await(sales->commitSale(threeLineSale()));
    const Sale sale = threeLineSale();
    // Vector equality needs the same order, so saleItems and salePayments must return rows in the
    // order they were written. A fresh threeLineSale serves as the reference because it is built
    // the same way each time.
    EXPECT_EQ(itemsOf(sale.id), sale.items);
    const auto payments = await(sales->salePayments(sale.id));
    EXPECT_TRUE(payments.complete());
    EXPECT_EQ(payments.records, sale.payments);
}

TEST_F(SaleRepositoryTest, AFailedOutboxInsertLeavesNothingOfTheSaleButSpendsTheSequence) {
    // Only the outbox insert fails, after the other writes of the commit. The zero counts and
    // untouched stock show all of them were rolled back with it.
    refuseOutbox();
    EXPECT_THROW(await(sales->commitSale(threeLineSale())), DbError);

    EXPECT_EQ(count("sales"), 0);
    EXPECT_EQ(count("sale_items"), 0);
    EXPECT_EQ(count("payments"), 0);
    EXPECT_EQ(count("sync_queue"), 0);
    EXPECT_DOUBLE_EQ(stockOf(a.id), 10);
    EXPECT_DOUBLE_EQ(stockOf(b.id), 10);
    EXPECT_DOUBLE_EQ(stockOf(c.id), 10);
    // The sequence drawn for the failed event is not given back: the next one is 2, not 1.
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
    // The cases share the weighed product and run in order, so each expected figure follows the
    // previous one: 20 − 2.5 = 17.5, then + 2.5 = 20, then − 30 = −10. n keeps each sale, line and
    // payment id distinct.
    int n = 0;
    for (const auto& test : cases) {
        const QString id = QStringLiteral("s-%1").arg(++n);
        Sale sale = saleOf(id, {lineOf(id, id + QStringLiteral("-l"), weighed, test.quantity)},
                           {paymentOf(id, id + QStringLiteral("-p"), QStringLiteral("cash"), 1)});
        // The type alone decides the direction of the stock change; the line quantity stays
        // positive for both.
        sale.type = QString::fromLatin1(test.type);
        await(sales->commitSale(sale));
        EXPECT_DOUBLE_EQ(stockOf(weighed.id), test.stockAfter) << test.type << " " << test.quantity;
    }
}

TEST_F(SaleRepositoryTest, RefundOfOneOfThreeTakesItsShareOfEveryAmount) {
    await(sales->commitSale(threeLineSale()));
    const StoredSale saleRow = storedSale(QStringLiteral("sale-1"));
    const auto items = itemsOf(QStringLiteral("sale-1"));
    const SaleItem thirdLine = items.at(2);  // 3 × 10000 with 3000 off: total 27000
    const double storedVat = thirdLine.vatAmount;

    // Returning 1 of 3 units takes a third of each stored amount: 27000 / 3 = 9000 line total,
    // 3000 / 3 = 1000 discount, and the VAT divided by 3. The zero-quantity line for a is dropped.
    std::vector<RefundLine> lines{{thirdLine, 1}, {items.at(0), 0}};
    const auto refunded =
        await(sales->refund(QStringLiteral("b-1"), QStringLiteral("1001"), QStringLiteral("u-1"),
                            saleRow, lines, QStringLiteral("shift-1"), QStringLiteral("t-1")));
    ASSERT_TRUE(refunded.has_value());
    const Sale& refund = *refunded;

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
    // Compared with a tolerance because the refund's VAT need not equal storedVat / 3 to the last
    // bit.
    EXPECT_NEAR(line.vatAmount, storedVat / 3, 1e-9);
    // Subtotal is the line before discount, 9000 + 1000, and total is the 9000 paid back.
    EXPECT_DOUBLE_EQ(refund.subtotal, 10000);
    EXPECT_DOUBLE_EQ(refund.total, 9000);
    EXPECT_DOUBLE_EQ(refund.discountTotal, 1000);
    // The payout is one cash payment of the refund total with nothing tendered and no change,
    // though the sale was paid by cash and card.
    ASSERT_EQ(refund.payments.size(), 1u);
    EXPECT_EQ(refund.payments[0].method, "cash");
    EXPECT_DOUBLE_EQ(refund.payments[0].amount, 9000);
    EXPECT_FALSE(refund.payments[0].tendered.has_value());
    EXPECT_DOUBLE_EQ(refund.payments[0].change, 0);

    EXPECT_DOUBLE_EQ(stockOf(c.id), 8);  // 10 − 3 sold + 1 back
    const auto refunds = await(sales->refundsOf(QStringLiteral("sale-1"))).records;
    ASSERT_EQ(refunds.size(), 1u);
    // refundsOf returns the stored header only, so it equals the refund with lines and payments
    // cleared; isSynced is false while its event waits in the outbox.
    EXPECT_EQ(refunds[0].sale, refund.withItems({}).withPayments({}));
    EXPECT_FALSE(refunds[0].isSynced());
    // The sale took sequence 1, so the refund's event is sequence 2, the row read next.
    EXPECT_EQ(count("sync_queue"), 2);
    const Json payload =
        Json::parse(rows("SELECT payload FROM sync_queue WHERE sequence = 2").at(0)["payload"].get<std::string>());
    EXPECT_EQ(payload["type"], "refund");
    EXPECT_EQ(payload["refund_of"], "sale-1");
}

TEST_F(SaleRepositoryTest, RefundWithNothingReturnedIsStillCommittedWithAZeroPayout) {
    await(sales->commitSale(threeLineSale()));
    const StoredSale saleRow = storedSale(QStringLiteral("sale-1"));
    const auto items = itemsOf(QStringLiteral("sale-1"));
    // Quantities of 0 and −1 both count as nothing returned.
    std::vector<RefundLine> lines{{items.at(0), 0}, {items.at(1), -1}};
    const auto refunded = await(sales->refund(QStringLiteral("b-1"), std::nullopt,
                                              QStringLiteral("u-1"), saleRow, lines, std::nullopt,
                                              QStringLiteral("t-1")));
    ASSERT_TRUE(refunded.has_value());
    const Sale& refund = *refunded;
    EXPECT_TRUE(refund.items.empty());
    ASSERT_EQ(refund.payments.size(), 1u);
    EXPECT_DOUBLE_EQ(refund.payments[0].amount, 0);
    // The empty refund is still stored beside the sale, and a's stock stays at its sold figure of
    // 8; shift and cashier code may be left out.
    EXPECT_EQ(count("sales"), 2);
    EXPECT_DOUBLE_EQ(stockOf(a.id), 8);
}

TEST_F(SaleRepositoryTest, RefundOfDamagedRowsFailsBeforeAnythingIsWritten) {
    await(sales->commitSale(threeLineSale()));
    const StoredSale saleRow = storedSale(QStringLiteral("sale-1"));
    const SaleItem line = itemsOf(QStringLiteral("sale-1")).at(0);

    // Each copy breaks one thing the refund checks before writing: the sale id, the line's product
    // or name, or the line's tie to the sale being refunded.
    StoredSale noId = saleRow;
    noId.sale.id.clear();
    SaleItem noProduct = line;
    noProduct.productId.clear();
    SaleItem noName = line;
    noName.name.clear();
    SaleItem otherSale = line;
    otherSale.saleId = QStringLiteral("another-sale");

    struct Case {
        const char* what;
        StoredSale sale;
        SaleItem line;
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
    // After the loop the counts still match the one committed sale and its one event, and a's
    // stock is still 8, so none of the four rejected refunds wrote anything first.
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
    const StoredSale saleRow = storedSale(id);
    // A sale never refunded gives an empty map, not zeros.
    EXPECT_TRUE(await(sales->refundedQtyByProduct(id)).empty());

    const auto items = itemsOf(id);
    // The first refund returns 1 of a from l-1 and 0.25 of weighed; the second returns 2 of a from
    // l-2. So a sums to 1 + 2 = 3 across both lines and both refunds.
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
    // An unknown sale id also gives an empty map.
    EXPECT_TRUE(await(sales->refundedQtyByProduct(QStringLiteral("other"))).empty());

    const auto refunds = await(sales->refundsOf(id)).records;
    ASSERT_EQ(refunds.size(), 2u);
    // Newest refund first; greater-or-equal allows both refunds to carry the same soldAt.
    EXPECT_GE(refunds[0].sale.soldAt, refunds[1].sale.soldAt);
}

TEST_F(SaleRepositoryTest, RecentSalesFilterByCashierAndBranchNewestFirstAtMost200) {
    // 205 sales: cashiers u-0/u-1 alternate, branches b-0/b-1/b-2 rotate, one minute apart.
    std::vector<Sale> all;
    for (int i = 0; i < 205; ++i) {
        // Ids are zero-padded to three digits, so s-009 precedes s-010 as text too.
        const QString id = QStringLiteral("s-%1").arg(i, 3, 10, QLatin1Char('0'));
        // Times start at midnight UTC and rise one minute per sale, so soldAt order equals loop
        // order and no two are equal.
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
    // Counts over i = 0..204. Unfiltered, 205 rows are cut to 200, newest s-204. Odd i for u-1
    // gives 102, newest 203. i % 3 == 2 gives 68, newest 203. b-0 with u-0 needs i % 6 == 0,
    // giving 35, newest 204. An unknown branch gives none.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 200, "s-204"},
        {std::nullopt, QStringLiteral("u-1"), 102, "s-203"},
        {QStringLiteral("b-2"), std::nullopt, 68, "s-203"},
        {QStringLiteral("b-0"), QStringLiteral("u-0"), 35, "s-204"},
        {QStringLiteral("b-9"), std::nullopt, 0, nullptr},
    };
    for (const auto& test : cases) {
        const auto found = await(sales->recentSales(test.branch, test.cashier)).records;
        ASSERT_EQ(found.size(), test.expected) << test.branch.value_or("-").toStdString() << "/"
                                               << test.cashier.value_or("-").toStdString();
        if (test.newest) {
            EXPECT_EQ(found.front().id(), test.newest);
            for (size_t i = 1; i < found.size(); ++i) {
                // Strictly greater, since no two sales share a minute.
                EXPECT_GT(found[i - 1].sale.soldAt, found[i].sale.soldAt);
            }
        }
    }
}

TEST_F(SaleRepositoryTest, ReceiptSaleRebuildsTheRecordWithDefaultsForAbsentValues) {
    await(sales->commitSale(threeLineSale()));
    const StoredSale stored = storedSale(QStringLiteral("sale-1"));
    // A full stored row gives the sale back with its lines, payments, cashier code and the 44000
    // total; no shift was set, so none comes back.
    const Sale full = await(sales->receiptSale(stored));
    EXPECT_EQ(full.items.size(), 3u);
    EXPECT_EQ(full.items[2].name, c.name);
    EXPECT_DOUBLE_EQ(full.items[2].discount, 3000);
    EXPECT_EQ(full.payments.size(), 2u);
    EXPECT_EQ(full.cashierCode, QStringLiteral("1001"));
    EXPECT_DOUBLE_EQ(full.total, 44000);
    EXPECT_FALSE(full.shiftId.has_value());

    // Only the id: every other value takes its default; lines and payments still come back.
    const Sale rebuilt = await(sales->receiptSale(StoredSale::fromRow(Json{{"id", "sale-1"}})));
    EXPECT_EQ(rebuilt.branchId, QString());
    EXPECT_EQ(rebuilt.terminalId, QString());
    EXPECT_EQ(rebuilt.cashierId, QString());
    EXPECT_EQ(rebuilt.type, "sale");
    EXPECT_DOUBLE_EQ(rebuilt.total, 0);
    EXPECT_DOUBLE_EQ(rebuilt.subtotal, 0);
    // An absent sold_at falls back to the fixture clock's UTC time.
    EXPECT_EQ(rebuilt.soldAt, env.clock->utcIsoNow());
    // Lines and payments are looked up by the id alone, so they return even when the row holds
    // nothing else.
    EXPECT_EQ(rebuilt.items.size(), 3u);
    EXPECT_EQ(rebuilt.payments.size(), 2u);
}

TEST_F(SaleRepositoryTest, SyncIssuesListTheNewestTwentyRowsNotYetAcknowledged) {
    // The 25 commits take outbox sequences 1 to 25, all with the same created_at.
    for (int i = 0; i < 25; ++i) {
        const QString id = QStringLiteral("s-%1").arg(i);
        await(sales->commitSale(saleOf(id, {}, {})));
    }
    await(db->run([](SQLite::Database& connection) {
        // Acking 25 and 3 leaves 23 unacknowledged rows and the list keeps 20 of them, newest
        // first. Its first entry is sequence 24, now failed after four attempts; the second, 23,
        // carries no error.
        connection.exec("UPDATE sync_queue SET status = 'acked' WHERE sequence IN (25, 3)");
        connection.exec(
            "UPDATE sync_queue SET status = 'failed', attempts = 4, last_error = 'HTTP 500' "
            "WHERE sequence = 24");
    }));
    const auto issues = await(sales->syncIssues()).records;
    ASSERT_EQ(issues.size(), 20u);
    EXPECT_EQ(issues[0].entityType, "sale");
    EXPECT_EQ(issues[0].status, "failed");
    EXPECT_EQ(issues[0].attempts, 4);
    EXPECT_EQ(issues[0].lastError, QStringLiteral("HTTP 500"));
    EXPECT_EQ(issues[0].createdAt, "2026-03-14T09:30:00.000Z");
    EXPECT_FALSE(issues[1].lastError.has_value());
    for (const auto& issue : issues) {
        EXPECT_NE(issue.status, "acked");
    }
}

TEST_F(SaleRepositoryTest, ASaleCommittedTwiceChangesStockAndOutboxOnce) {
    const Sale sale = threeLineSale();
    // commitSale answers true when it wrote the sale and false when that sale id is already
    // stored. The second call changes nothing, so counts and stock match a single commit.
    EXPECT_TRUE(await(sales->commitSale(sale)));
    // A retry after an answer that never came: the same sale again.
    EXPECT_FALSE(await(sales->commitSale(sale)));

    EXPECT_EQ(count("sales"), 1);
    EXPECT_EQ(count("sale_items"), 3);
    EXPECT_EQ(count("payments"), 2);
    EXPECT_EQ(count("sync_queue"), 1);
    EXPECT_DOUBLE_EQ(stockOf(a.id), 8);
    EXPECT_DOUBLE_EQ(stockOf(c.id), 7);
}

// Runs the same fixture with customer cust-1 already owing 5000 before each test.
class CreditSaleTest : public SaleRepositoryTest {
protected:
    CreditSaleTest() {
        await(db->run([](SQLite::Database& connection) {
            connection.exec(
                "INSERT INTO customers (id, name, debt_balance) VALUES ('cust-1', 'Anvar', 5000)");
        }));
    }

    // Card 20000 and credit 47000 of the three-line sale.
    Sale creditSale() {
        // Keeps the 20000 and 47000 amounts, so only the 47000 marked credit should reach the
        // debt.
        Sale sale = threeLineSale();
        sale.customerId = QStringLiteral("cust-1");
        sale.payments[0].method = QStringLiteral("card");
        sale.payments[1].method = QStringLiteral("credit");
        return sale;
    }

    double debt() { return scalar("SELECT debt_balance FROM customers WHERE id = 'cust-1'"); }
};

TEST_F(CreditSaleTest, TheCreditPartRaisesTheDebtOnceInTheSalesOwnTransaction) {
    EXPECT_TRUE(await(sales->commitSale(creditSale())));
    EXPECT_DOUBLE_EQ(debt(), 5000 + 47000);
    // The debt update stamps updated_at with the clock's local time, unlike the outbox's
    // created_at, which comes from soldAt.
    EXPECT_EQ(rows("SELECT updated_at FROM customers").at(0)["updated_at"],
              env.clock->localIsoNow().toStdString());

    // The repeated commit returns false and the debt stays at 52000, so the raise happens only
    // when the sale is actually written.
    EXPECT_FALSE(await(sales->commitSale(creditSale())));
    EXPECT_DOUBLE_EQ(debt(), 5000 + 47000);

    // A refund never touches a debt, whatever its payments say.
    Sale refund = creditSale();
    // The refund copies the credit sale under new sale, line and payment ids, so it is stored as a
    // new record rather than seen as a repeat.
    refund.id = QStringLiteral("refund-1");
    refund.type = QString::fromLatin1(Sale::typeRefund);
    for (auto& item : refund.items) {
        item.id += QStringLiteral("-r");
        item.saleId = refund.id;
    }
    for (auto& payment : refund.payments) {
        payment.id += QStringLiteral("-r");
        payment.saleId = refund.id;
    }
    EXPECT_TRUE(await(sales->commitSale(refund)));
    EXPECT_DOUBLE_EQ(debt(), 5000 + 47000);
}

TEST_F(CreditSaleTest, TheSaleAndItsDebtRaiseAreStoredTogetherOrNotAtAll) {
    struct Case {
        const char* what;
        const char* trigger;
    };
    // Failures on either side of the debt raise, inside the sale's transaction.
    const Case cases[] = {
        {"debt raise refused",
         "CREATE TRIGGER refuse_debt BEFORE UPDATE OF debt_balance ON customers "
         "BEGIN SELECT RAISE(ABORT, 'debt refused'); END"},
        {"outbox insert after the raise refused",
         "CREATE TRIGGER refuse_outbox BEFORE INSERT ON sync_queue "
         "BEGIN SELECT RAISE(ABORT, 'outbox refused'); END"},
    };
    // Each trigger aborts one step of the commit. The checks show the sale, outbox row, debt and
    // stock all stay as they were. Both triggers are dropped after every case, so the next case
    // and the final commit run without them.
    for (const auto& test : cases) {
        const std::string trigger = test.trigger;
        await(db->run([trigger](SQLite::Database& connection) { connection.exec(trigger); }));
        EXPECT_THROW(await(sales->commitSale(creditSale())), DbError) << test.what;
        EXPECT_EQ(count("sales"), 0) << test.what;
        EXPECT_EQ(count("sync_queue"), 0) << test.what;
        EXPECT_DOUBLE_EQ(debt(), 5000) << test.what;
        EXPECT_DOUBLE_EQ(stockOf(a.id), 10) << test.what;
        await(db->run([](SQLite::Database& connection) {
            connection.exec("DROP TRIGGER IF EXISTS refuse_debt");
            connection.exec("DROP TRIGGER IF EXISTS refuse_outbox");
        }));
    }
    // With the fault gone the same sale goes through, debt and all.
    EXPECT_TRUE(await(sales->commitSale(creditSale())));
    EXPECT_DOUBLE_EQ(debt(), 5000 + 47000);
}

TEST_F(SaleRepositoryTest, ARefundConfirmedTwiceAtOnceIsRecordedOnce) {
    await(sales->commitSale(threeLineSale()));
    const StoredSale saleRow = storedSale(QStringLiteral("sale-1"));
    const std::vector<RefundLine> lines{{itemsOf(QStringLiteral("sale-1")).at(2), 1}};

    // Both confirmations start before either is written; the first one is the slow one.
    auto first = sales->refund(QStringLiteral("b-1"), std::nullopt, QStringLiteral("u-1"),
                               saleRow, lines, std::nullopt, QStringLiteral("t-1"));
    auto second = sales->refund(QStringLiteral("b-1"), std::nullopt, QStringLiteral("u-1"),
                                saleRow, lines, std::nullopt, QStringLiteral("t-1"));
    // Of the two overlapping calls only one writes: the second resolves to no value, and the first
    // returns the refund.
    EXPECT_FALSE(await(std::move(second)).has_value());
    EXPECT_TRUE(await(std::move(first)).has_value());

    EXPECT_EQ(await(sales->refundsOf(QStringLiteral("sale-1"))).records.size(), 1u);
    // One refund row, one unit back on c (7 + 1 = 8) and one more outbox event, 2 in all.
    EXPECT_DOUBLE_EQ(stockOf(c.id), 8);
    EXPECT_EQ(count("sync_queue"), 2);

    // Once it is written, a later refund of the same sale is a refund of its own again.
    EXPECT_TRUE(await(sales->refund(QStringLiteral("b-1"), std::nullopt, QStringLiteral("u-1"),
                                    saleRow, lines, std::nullopt, QStringLiteral("t-1")))
                    .has_value());
}

TEST_F(SaleRepositoryTest, ADamagedRowIsReportedOnceAndTheRestOfItsListStillShows) {
    await(sales->commitSale(threeLineSale()));
    // sale-2 at 10:00 is newer than sale-1 at 09:30.
    await(sales->commitSale(saleOf(QStringLiteral("sale-2"), {}, {},
                                   QStringLiteral("2026-03-14T10:00:00.000Z"))));
    // Values of the wrong type, as a damaged file or an older program could leave them.
    await(db->run([](SQLite::Database& connection) {
        // The damaged sale's soldAt, 09:45, would place it between the two good sales if the row
        // could be read.
        connection.exec(
            "INSERT INTO sales (id, branch_id, terminal_id, cashier_id, type, total, sold_at) "
            "VALUES ('sale-bad', 'b-1', 't-1', 'u-1', 'sale', 'lots', "
            "'2026-03-14T09:45:00.000Z')");
        connection.exec("UPDATE sale_items SET quantity = 'two' WHERE id = 'l-2'");
        connection.exec("UPDATE payments SET amount = x'00' WHERE id = 'p-2'");
    }));

    // Unreadable rows are reported in errors with their row id and the column at fault, while
    // readable rows still come back in order: sale-2, then sale-1.
    const auto recent = await(sales->recentSales(std::nullopt, std::nullopt));
    ASSERT_EQ(recent.records.size(), 2u);
    EXPECT_EQ(recent.records[0].id(), "sale-2");
    EXPECT_EQ(recent.records[1].id(), "sale-1");
    ASSERT_EQ(recent.errors.size(), 1u);
    EXPECT_EQ(recent.errors[0].rowId, "sale-bad");
    EXPECT_TRUE(recent.errors[0].message.contains(QStringLiteral("total")));

    // l-2 is reported, and l-1 and l-3 keep their order around it.
    const auto items = await(sales->saleItems(QStringLiteral("sale-1")));
    ASSERT_EQ(items.records.size(), 2u);
    EXPECT_EQ(items.records[0].id, "l-1");
    EXPECT_EQ(items.records[1].id, "l-3");
    ASSERT_EQ(items.errors.size(), 1u);
    EXPECT_EQ(items.errors[0].rowId, "l-2");

    const auto payments = await(sales->salePayments(QStringLiteral("sale-1")));
    EXPECT_EQ(payments.records.size(), 1u);
    ASSERT_EQ(payments.errors.size(), 1u);
    EXPECT_EQ(payments.errors[0].rowId, "p-2");

    // A receipt is never printed with a line missing.
    EXPECT_THROW(await(sales->receiptSale(recent.records[1])), FormatError);
}

}  // namespace
}  // namespace savdix
