/*
 * Tests the point-of-sale cart controller: line arithmetic (discount, VAT, floor at zero), merging
 * and ordering of lines, stock limits on adding and setting quantities, restoring parked lines,
 * and checkout. Checkout tests run on the selling database fixture. It supplies the sales service,
 * a fixed clock and the id generator the controller is built from, and it can count rows in the
 * sales, sale_items, payments and sync_queue tables afterwards. The last checkout tests start a
 * commit without awaiting it. They show that a second checkout is turned away and that lines
 * changed while the commit runs are kept.
 */
#include "core/pos/cart_controller.h"
#include "selling_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace savdix {
namespace {

using testkit::await;
using testkit::makeProduct;

// Collects the product ids of the cart's lines in display order, so ordering checks compare a
// single list.
QStringList order(const CartController& cart) {
    QStringList ids;
    for (const auto& line : cart.lines()) {
        ids << line.product.id;
    }
    return ids;
}

// Builds a session whose user id, login code, branch and terminal the checkout test expects to
// find copied onto the sale.
PosSession cashier() {
    PosSession session;
    session.userId = QStringLiteral("u-1");
    session.userName = QStringLiteral("Dilnoza");
    session.loginCode = QStringLiteral("1001");
    session.branchId = QStringLiteral("b-1");
    session.terminalId = QStringLiteral("t-1");
    session.terminalName = QStringLiteral("Kassa 1");
    return session;
}

// A cash entry with no provider; tendered is what the customer handed over, and the sale's change
// is worked out from it.
PaymentEntry cash(double amount, std::optional<double> tendered) {
    return PaymentEntry{QStringLiteral("cash"), amount, tendered, std::nullopt};
}

// Each test gets a fresh cart wired to the fixture's sales service, clock and id generator.
class CartControllerTest : public testkit::SellingDbTest {
protected:
    CartControllerTest() : cart(sales, env.clock, ids.generator()) {}

    CartController cart;
};

// Table for CartLine::of. Discount is price × percent / 100 × quantity, the total is price ×
// quantity minus discount, and VAT is taken out of the VAT-inclusive total as total × rate / (100
// + rate). Example: 12000 × 2 = 24000, 10 % off is 2400, the total is 21600 and VAT is 21600 × 12
// / 112. Above 100 % the full discount is kept (15000 on 10000), but the total and VAT floor at
// zero. A negative percent gives no discount.
TEST(CartLineTotals, DiscountsVatAndTheFloorAtZero) {
    struct Case {
        const char* what;
        double price;
        double discountPercent;
        double vatRate;
        double quantity;
        double discount;
        double lineTotal;
        double vat;
    };
    const Case cases[] = {
        {"10 % off two", 12000, 10, 12, 2, 2400, 21600, 21600.0 * 12 / 112},
        {"weighed 1.25 kg", 45000, 0, 12, 1.25, 0, 56250, 56250.0 * 12 / 112},
        {"no VAT", 10000, 0, 0, 3, 0, 30000, 0},
        {"over 100 % off", 10000, 150, 12, 1, 15000, 0, 0},
        {"negative percent is no discount", 10000, -5, 12, 1, 0, 10000, 10000.0 * 12 / 112},
    };
    for (const auto& test : cases) {
        // The trailing arguments are stock 100, tracked, the case's discount percent and its VAT
        // rate.
        Product p = makeProduct(QStringLiteral("p"), test.price, 100, true, test.discountPercent,
                                test.vatRate);
        const CartLine line = CartLine::of(p, test.quantity);
        EXPECT_DOUBLE_EQ(line.discount, test.discount) << test.what;
        EXPECT_DOUBLE_EQ(line.lineTotal(), test.lineTotal) << test.what;
        EXPECT_NEAR(line.vatAmount(), test.vat, 1e-9) << test.what;
    }
}

// A second add of the same product merges into the existing line and recomputes the discount for
// the merged quantity: 10 % of 2 × 12000 = 2400, not the 1200 worked out on the first add. Cart
// totals are sums over the lines.
TEST_F(CartControllerTest, AddingMergesIntoOneLineWithTheDiscountOfTheNewQuantity) {
    const Product p = makeProduct(QStringLiteral("p"), 12000, 100, true, 10);
    EXPECT_TRUE(cart.addProduct(p, 1));
    EXPECT_TRUE(cart.addProduct(p, 1));
    ASSERT_EQ(cart.lines().size(), 1u);
    EXPECT_DOUBLE_EQ(cart.lines()[0].quantity, 2);
    EXPECT_DOUBLE_EQ(cart.lines()[0].discount, 2400);
    EXPECT_DOUBLE_EQ(cart.total(), 21600);
    EXPECT_DOUBLE_EQ(cart.discountTotal(), 2400);
    EXPECT_NEAR(cart.vatTotal(), 21600.0 * 12 / 112, 1e-9);
}

// Each add, whether new or merging, moves the line to the front, so the latest scan is on top.
// Trace: a, b gives [b, a]; a again gives [a, b]; c then b gives [b, c, a].
TEST_F(CartControllerTest, AnAddedOrIncreasedLineMovesToTheTop) {
    const Product a = makeProduct(QStringLiteral("a"), 1000);
    const Product b = makeProduct(QStringLiteral("b"), 2000);
    const Product c = makeProduct(QStringLiteral("c"), 3000);
    cart.addProduct(a, 1);
    cart.addProduct(b, 1);
    EXPECT_EQ(order(cart), QStringList({"b", "a"}));
    cart.addProduct(a, 1);
    EXPECT_EQ(order(cart), QStringList({"a", "b"}));
    cart.addProduct(c, 1);
    cart.addProduct(b, 1);
    EXPECT_EQ(order(cart), QStringList({"b", "c", "a"}));
    // Setting a quantity keeps the place.
    cart.setQuantity(QStringLiteral("a"), 5);
    EXPECT_EQ(order(cart), QStringList({"b", "c", "a"}));
}

// A merge keeps the product snapshot already stored on the line (price 10000, 10 % off, stock 5),
// but it judges the new total quantity against the stock of the product just passed in. With stock
// 2, the total 2 + 1 = 3 is refused; with stock 3 it passes. The line then becomes 3 × 10000 =
// 30000 minus a 3000 discount, 27000.
TEST_F(CartControllerTest, MergingKeepsTheLinesOwnPriceButChecksTheNewStock) {
    const Product before = makeProduct(QStringLiteral("p"), 10000, 5, true, 10);
    cart.addProduct(before, 2);
    Product after = before;
    after.sellingPrice = 15000;
    after.discountPercent = 0;
    after.stock = 2;
    EXPECT_FALSE(cart.addProduct(after, 1));  // 3 > the new stock 2
    after.stock = 3;
    EXPECT_TRUE(cart.addProduct(after, 1));
    const CartLine& line = cart.lines()[0];
    EXPECT_DOUBLE_EQ(line.product.sellingPrice, 10000);
    EXPECT_DOUBLE_EQ(line.product.stock, 5);
    EXPECT_DOUBLE_EQ(line.discount, 3000);
    EXPECT_DOUBLE_EQ(line.lineTotal(), 27000);
}

// addProduct refuses an add that would pass the stock, rather than clamping it, so the line stays
// at 3. setQuantity likewise refuses 5 and leaves the quantity alone, accepts 2, and treats 0 as
// removing the line.
TEST_F(CartControllerTest, StockOfThreeLimitsAddingAndCutsSetQuantity) {
    const Product p = makeProduct(QStringLiteral("p"), 1000, 3);
    EXPECT_TRUE(cart.addProduct(p, 1));
    EXPECT_TRUE(cart.addProduct(p, 1));
    EXPECT_TRUE(cart.addProduct(p, 1));
    EXPECT_FALSE(cart.addProduct(p, 1));
    EXPECT_DOUBLE_EQ(cart.lines()[0].quantity, 3);

    EXPECT_FALSE(cart.setQuantity(QStringLiteral("p"), 5));
    EXPECT_DOUBLE_EQ(cart.lines()[0].quantity, 3);
    EXPECT_TRUE(cart.setQuantity(QStringLiteral("p"), 2));
    EXPECT_DOUBLE_EQ(cart.lines()[0].quantity, 2);
    EXPECT_TRUE(cart.setQuantity(QStringLiteral("p"), 0));
    EXPECT_TRUE(cart.lines().empty());
}

TEST_F(CartControllerTest, AddingFollowsTheStockRuleOfTrackedProductsOnly) {
    struct Case {
        const char* what;
        double stock;
        bool tracked;
        double quantity;
        bool added;
    };
    const Case cases[] = {
        {"exactly the stock", 2.5, true, 2.5, true},
        {"just above the stock", 2.5, true, 2.501, false},
        {"tracked, none left", 0, true, 1, false},
        {"untracked with no stock", 0, false, 1, true},
        {"untracked below zero", -4, false, 7, true},
        {"zero quantity", 10, true, 0, false},
        {"negative quantity", 10, false, -1, false},
        {"not a number", 10, false, std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto& test : cases) {
        // Cleared each round so that the previous case's line cannot merge into this one.
        cart.clear();
        const Product p = makeProduct(QStringLiteral("p"), 1000, test.stock, test.tracked);
        EXPECT_EQ(cart.addProduct(p, test.quantity), test.added) << test.what;
        EXPECT_EQ(cart.lines().size(), test.added ? 1u : 0u) << test.what;
    }
}

// restore adds lines without any stock check, so a tracked product with no stock can sit in the
// cart. Asking setQuantity to keep that line then fails and drops it rather than leaving it.
// setQuantity on an id that is not in the cart returns true and changes nothing.
TEST_F(CartControllerTest, SetQuantityOfATrackedProductWithoutStockDropsItsLine) {
    const Product none = makeProduct(QStringLiteral("n"), 1000, 0, true);
    const Product other = makeProduct(QStringLiteral("o"), 1000, 10);
    cart.restore({CartLine::of(none, 1), CartLine::of(other, 1)});
    EXPECT_FALSE(cart.setQuantity(QStringLiteral("n"), 1));
    EXPECT_EQ(order(cart), QStringList({"o"}));
    EXPECT_TRUE(cart.setQuantity(QStringLiteral("missing"), 4));
    EXPECT_EQ(order(cart), QStringList({"o"}));
}

// restore keeps each line's stored discount as given: 500 rather than the 2000 that 10 % would
// give, so the total is 20000 − 500 = 19500. Only the next setQuantity recomputes the discount
// from the product: 10 % of 3 × 10000 = 3000.
TEST_F(CartControllerTest, RestoreKeepsHeldDiscountsUntilTheQuantityIsNextSet) {
    const Product p = makeProduct(QStringLiteral("p"), 10000, 100, true, 10);
    CartLine held{p, 2, 500};  // parked with an older discount
    cart.restore({held});
    EXPECT_DOUBLE_EQ(cart.lines()[0].discount, 500);
    EXPECT_DOUBLE_EQ(cart.total(), 19500);
    cart.setQuantity(QStringLiteral("p"), 3);
    EXPECT_DOUBLE_EQ(cart.lines()[0].discount, 3000);
    cart.removeLine(QStringLiteral("p"));
    EXPECT_TRUE(cart.lines().empty());
}

// A successful checkout writes one sale with its items and payments, empties the cart and clears
// the checking-out flag. p is 2 × 12000 with 10 % off, 21600, and w is 1.25 × 45000 = 56250. The
// subtotal is taken before discount, 24000 + 56250. The payments add up to 21600 + 20000 + 10000 +
// 26250 = 77850, the sale total.
TEST_F(CartControllerTest, CheckoutCommitsTheCartAsASaleAndEmptiesIt) {
    const Product p = makeProduct(QStringLiteral("p"), 12000, 100, true, 10);
    const Product w = makeProduct(QStringLiteral("w"), 45000, 20);
    // The products must exist in the database so that the commit can lower their stock.
    insertProducts({p, w});
    cart.addProduct(p, 2);
    cart.addProduct(w, 1.25);

    const std::vector<PaymentEntry> payments{
        cash(21600, 50000), cash(20000, 20000),
        PaymentEntry{QStringLiteral("card"), 10000, std::nullopt, std::nullopt},
        PaymentEntry{QStringLiteral("mobile"), 26250, std::nullopt, QStringLiteral("payme")}};
    const Outcome<Sale> outcome = await(cart.checkout(cashier(), payments, QStringLiteral("cust-1"),
                                                      QStringLiteral("shift-1")));
    ASSERT_TRUE(outcome.ok()) << outcome.failure().text.toStdString();
    const Sale& sale = outcome.value();
    EXPECT_FALSE(cart.isCheckingOut());

    EXPECT_TRUE(cart.lines().empty());
    // The sale id is the first one the fixture's generator hands out, and soldAt is the fixture
    // clock's time.
    EXPECT_EQ(sale.id, "id-1");
    EXPECT_EQ(sale.soldAt, "2026-03-14T09:30:00.000Z");
    EXPECT_EQ(sale.branchId, "b-1");
    EXPECT_EQ(sale.terminalId, "t-1");
    EXPECT_EQ(sale.cashierId, "u-1");
    EXPECT_EQ(sale.cashierCode, QStringLiteral("1001"));
    EXPECT_EQ(sale.customerId, QStringLiteral("cust-1"));
    EXPECT_EQ(sale.shiftId, QStringLiteral("shift-1"));
    EXPECT_EQ(sale.type, "sale");
    EXPECT_FALSE(sale.receiptNumber.has_value());
    EXPECT_DOUBLE_EQ(sale.total, 21600 + 56250);
    EXPECT_DOUBLE_EQ(sale.discountTotal, 2400);
    EXPECT_DOUBLE_EQ(sale.subtotal, 24000 + 56250);
    EXPECT_NEAR(sale.vatTotal, (21600 + 56250) * 12.0 / 112, 1e-9);

    ASSERT_EQ(sale.items.size(), 2u);
    EXPECT_EQ(sale.items[0].productId, "w");  // cart order: newest first
    EXPECT_EQ(sale.items[0].saleId, sale.id);
    EXPECT_DOUBLE_EQ(sale.items[0].quantity, 1.25);
    EXPECT_DOUBLE_EQ(sale.items[0].lineTotal, 56250);
    EXPECT_DOUBLE_EQ(sale.items[1].unitPrice, 12000);
    EXPECT_DOUBLE_EQ(sale.items[1].costPrice, p.costPrice);
    EXPECT_DOUBLE_EQ(sale.items[1].discount, 2400);
    EXPECT_EQ(sale.items[1].barcode, p.barcode);
    EXPECT_FALSE(sale.items[1].markCode.has_value());

    ASSERT_EQ(sale.payments.size(), 4u);
    struct Change {
        double change;
        std::optional<double> tendered;
    };
    // Change is tendered minus amount on each entry: 50000 − 21600 = 28400, and 20000 − 20000 = 0.
    // Entries without a tendered amount get zero change and keep tendered empty.
    const Change expected[] = {{28400, 50000}, {0, 20000}, {0, std::nullopt}, {0, std::nullopt}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(sale.payments[i].change, expected[i].change) << i;
        EXPECT_EQ(sale.payments[i].tendered, expected[i].tendered) << i;
        EXPECT_EQ(sale.payments[i].saleId, sale.id);
        EXPECT_FALSE(sale.payments[i].reference.has_value());
    }
    EXPECT_EQ(sale.payments[3].provider, QStringLiteral("payme"));

    EXPECT_EQ(count("sales"), 1);
    EXPECT_EQ(count("sale_items"), 2);
    EXPECT_EQ(count("payments"), 4);
    // w's stock of 20 drops by the 1.25 sold.
    EXPECT_DOUBLE_EQ(stockOf(w.id), 18.75);
}

// When the outbox write is refused, checkout reports an error that carries the refusal text and no
// sale row exists. The cart keeps every line as it was, and the flag is cleared so the sale can be
// tried again.
TEST_F(CartControllerTest, AFailedCommitKeepsEveryLine) {
    const Product p = makeProduct(QStringLiteral("p"), 12000, 100, true, 10);
    insertProducts({p});
    cart.addProduct(p, 2);
    // Copied before checkout so the lines can be compared after the failure.
    const auto before = cart.lines();
    refuseOutbox();
    const Outcome<Sale> outcome =
        await(cart.checkout(cashier(), {cash(21600, 50000)}, std::nullopt, std::nullopt));
    ASSERT_FALSE(outcome.ok());
    EXPECT_TRUE(outcome.failure().isError());
    EXPECT_TRUE(outcome.failure().text.contains(QStringLiteral("outbox refused")));
    EXPECT_EQ(cart.lines(), before);
    EXPECT_FALSE(cart.isCheckingOut());
    EXPECT_EQ(count("sales"), 0);
}

// Each case follows a valid cash entry with one malformed entry. Checkout must reject it as an
// error before any database work, so the cart keeps its line and no sale row is written. The cases
// are an empty method, a NaN or infinite amount, and a NaN tendered amount.
TEST_F(CartControllerTest, MalformedPaymentEntriesFailBeforeAnythingIsCommitted) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        PaymentEntry entry;
    };
    const Case cases[] = {
        {"no method", PaymentEntry{QString(), 1000, std::nullopt, std::nullopt}},
        {"amount not a number", PaymentEntry{QStringLiteral("card"), nan, std::nullopt, std::nullopt}},
        {"infinite amount", PaymentEntry{QStringLiteral("card"), inf, std::nullopt, std::nullopt}},
        {"tendered not a number", PaymentEntry{QStringLiteral("cash"), 1000, nan, std::nullopt}},
    };
    const Product p = makeProduct(QStringLiteral("p"), 1000);
    insertProducts({p});
    cart.addProduct(p, 1);
    for (const auto& test : cases) {
        const std::vector<PaymentEntry> payments{cash(500, 500), test.entry};
        const Outcome<Sale> outcome =
            await(cart.checkout(cashier(), payments, std::nullopt, std::nullopt));
        EXPECT_FALSE(outcome.ok()) << test.what;
        EXPECT_TRUE(outcome.failure().isError()) << test.what;
    }
    EXPECT_EQ(cart.lines().size(), 1u);
    EXPECT_EQ(count("sales"), 0);
    EXPECT_EQ(await(db->nextSequence()), 1);  // not even a sequence number was taken
}

// A checkout started while another is pending resolves as ignored rather than as an error, and it
// records nothing. Only one sale and one sync_queue entry result, and stock drops once, 100 − 2 =
// 98.
TEST_F(CartControllerTest, ASecondCheckoutWhileOneRunsRecordsNothing) {
    const Product p = makeProduct(QStringLiteral("p"), 10000);
    insertProducts({p});
    cart.addProduct(p, 2);

    // Pay pressed twice (or Enter held down): both start before the first commit is written.
    auto first = cart.checkout(cashier(), {cash(20000, 20000)}, std::nullopt, std::nullopt);
    // checkout sets the flag as soon as it is called, before the commit completes.
    EXPECT_TRUE(cart.isCheckingOut());
    auto second = cart.checkout(cashier(), {cash(20000, 20000)}, std::nullopt, std::nullopt);
    const Outcome<Sale> late = await(std::move(second));
    const Outcome<Sale> sold = await(std::move(first));

    EXPECT_TRUE(sold.ok());
    ASSERT_FALSE(late.ok());
    EXPECT_TRUE(late.failure().isIgnored());
    EXPECT_EQ(count("sales"), 1);
    EXPECT_EQ(count("sync_queue"), 1);
    EXPECT_DOUBLE_EQ(stockOf(p.id), 98);
    EXPECT_TRUE(cart.lines().empty());
    EXPECT_FALSE(cart.isCheckingOut());
}

// Checkout takes the lines present when it starts, so the sale holds exactly those three (payment
// 10000 + 9000 + 2000 = 21000). After the commit only what was sold leaves the cart. The newly
// scanned line stays, and the raised line keeps only its extra 1.5 with discount 10 % of 1.5 ×
// 5000 = 750. The line removed during the commit stays removed, though it is still part of the
// sale.
TEST_F(CartControllerTest, OnlyWhatWasSoldLeavesTheCartAfterTheCommit) {
    const Product sold = makeProduct(QStringLiteral("sold"), 10000);
    const Product raised = makeProduct(QStringLiteral("raised"), 5000, 100, true, 10);
    const Product scanned = makeProduct(QStringLiteral("scanned"), 3000);
    const Product dropped = makeProduct(QStringLiteral("dropped"), 2000);
    insertProducts({sold, raised, scanned, dropped});
    cart.addProduct(sold, 1);
    cart.addProduct(raised, 2);
    cart.addProduct(dropped, 1);

    auto running = cart.checkout(cashier(), {cash(21000, 21000)}, std::nullopt, std::nullopt);
    // The scanner keeps working behind the payment sheet while the commit runs.
    EXPECT_TRUE(cart.addProduct(scanned, 1));
    EXPECT_TRUE(cart.addProduct(raised, 1.5));
    cart.removeLine(dropped.id);
    const Outcome<Sale> outcome = await(std::move(running));
    ASSERT_TRUE(outcome.ok());

    ASSERT_EQ(outcome.value().items.size(), 3u);
    QStringList left;
    for (const auto& line : cart.lines()) {
        left << line.product.id;
    }
    EXPECT_EQ(left, (QStringList{QStringLiteral("raised"), QStringLiteral("scanned")}));
    EXPECT_DOUBLE_EQ(cart.lines()[0].quantity, 1.5);
    EXPECT_DOUBLE_EQ(cart.lines()[0].discount, 750);  // the discount of what stays
    EXPECT_DOUBLE_EQ(cart.lines()[1].quantity, 1);
    EXPECT_FALSE(cart.isCheckingOut());
}

}  // namespace
}  // namespace savdix
