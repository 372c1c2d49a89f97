/*
 * Checks the payment sheet rules. decidePayment turns the cashier's choice into one of three
 * results: nothing, a refusal with a reason key, or the payment entries to record along with an
 * optional customer and a credit amount. The choice includes the method, the mixed rows, the
 * customer and the cash tendered. Further helpers compute change and quick cash amounts, and keep
 * the mixed rows at two or three rows with distinct methods. Others decide whether credit and
 * provider choices are shown and how much the mixed rows leave to pay.
 */
#include "core/pos/payment_plan.h"

#include <gtest/gtest.h>

namespace savdix {
namespace {

// Method codes used for both the choice's method and the mixed rows' methods.
const QString cash = QStringLiteral("cash");
const QString card = QStringLiteral("card");
const QString mobile = QStringLiteral("mobile");
const QString credit = QStringLiteral("credit");
const QString mixed = QStringLiteral("mixed");
const QString customer = QStringLiteral("cust-1");

// Builds a choice with the default mixed rows unless others are given. A tendered value of 0
// stands for an empty tendered field.
PaymentChoice choose(const QString& method, std::vector<MixedRow> rows = initialMixedRows(),
                     std::optional<QString> customerId = std::nullopt, double tendered = 0) {
    PaymentChoice choice;
    choice.method = method;
    choice.rows = std::move(rows);
    choice.customerId = std::move(customerId);
    choice.tendered = tendered;
    return choice;
}

// One expected payment record: the method, the amount, the cash tendered if any, and the mobile
// provider if any.
PaymentEntry entry(const QString& method, double amount, std::optional<double> tendered = {},
                   std::optional<QString> provider = {}) {
    return PaymentEntry{method, amount, tendered, provider};
}

// With nobody signed in, the result is nothing. In mixed mode the last row takes the remainder of
// the total, and any row that ends at 0 is not recorded. Typed rows more than 0.5 above the total
// are refused, so 12347 against 12345.6 is refused while 12346 passes; this check comes before the
// missing-customer check. A customer and credit amount are attached only when a credit entry
// actually carries money. Cash entries record tendered, which defaults to the amount, and mobile
// entries carry a provider.
TEST(PaymentDecisionTest, RefusalsAndWhatIsRecorded) {
    struct Case {
        const char* what;
        PaymentChoice choice;
        double amount;
        bool signedIn;
        PaymentDecision::Kind kind;
        QString refusal;
        std::vector<PaymentEntry> payments;
        std::optional<QString> customerId;
        double credit;
    };
    using K = PaymentDecision::Kind;
    const Case cases[] = {
        {"nobody signed in", choose(cash), 1000, false, K::nothing, {}, {}, {}, 0},
        {"credit without a customer", choose(credit), 30000, true, K::refused,
         QStringLiteral("select_customer_first"), {}, {}, 0},
        {"credit with a customer", choose(credit, initialMixedRows(), customer), 30000, true,
         K::accepted, {}, {entry(credit, 30000)}, customer, 30000},
        {"mixed over the total by more than 0.5",
         choose(mixed, {{cash, 12347}, {card, 0}}), 12345.6, true, K::refused,
         QStringLiteral("over_total"), {}, {}, 0},
        {"mixed within the 0.5 tolerance", choose(mixed, {{cash, 12346}, {card, 0}}), 12345.6,
         true, K::accepted, {}, {entry(cash, 12346, 12346)}, {}, 0},
        {"mixed credit remainder without a customer", choose(mixed, {{cash, 20000}, {credit, 0}}),
         50000, true, K::refused, QStringLiteral("credit_needs_customer"), {}, {}, 0},
        {"over the total is told before the missing customer",
         choose(mixed, {{credit, 60000}, {cash, 0}}), 50000, true, K::refused,
         QStringLiteral("over_total"), {}, {}, 0},
        {"mixed credit remainder with a customer",
         choose(mixed, {{cash, 20000}, {credit, 0}}, customer), 50000, true, K::accepted, {},
         {entry(cash, 20000, 20000), entry(credit, 30000)}, customer, 30000},
        {"a credit row of 0 needs no customer and sends none",
         choose(mixed, {{credit, 0}, {card, 0}}, customer), 50000, true, K::accepted, {},
         {entry(card, 50000)}, {}, 0},
        {"cash with an empty tendered field", choose(cash), 42300, true, K::accepted, {},
         {entry(cash, 42300, 42300)}, {}, 0},
        {"cash with tendered typed", choose(cash, initialMixedRows(), {}, 50000), 42300, true,
         K::accepted, {}, {entry(cash, 42300, 50000)}, {}, 0},
        {"a customer chosen for cash is not attached", choose(cash, initialMixedRows(), customer),
         1000, true, K::accepted, {}, {entry(cash, 1000, 1000)}, {}, 0},
        {"card", choose(card), 1000, true, K::accepted, {}, {entry(card, 1000)}, {}, 0},
        {"mobile carries the provider", choose(mobile), 1000, true, K::accepted, {},
         {entry(mobile, 1000, {}, QStringLiteral("click"))}, {}, 0},
        {"mixed cash and card remainder", choose(mixed, {{cash, 20000}, {card, 0}}), 50000, true,
         K::accepted, {}, {entry(cash, 20000, 20000), entry(card, 30000)}, {}, 0},
        {"mixed with a typed 0", choose(mixed), 50000, true, K::accepted, {},
         {entry(card, 50000)}, {}, 0},
        {"mixed typed rows make the whole amount", choose(mixed, {{cash, 30000}, {mobile, 20000}, {card, 0}}),
         50000, true, K::accepted, {},
         {entry(cash, 30000, 30000), entry(mobile, 20000, {}, QStringLiteral("click"))}, {}, 0},
    };
    for (const auto& test : cases) {
        const PaymentDecision decision = decidePayment(test.choice, test.amount, test.signedIn);
        EXPECT_EQ(decision.kind, test.kind) << test.what;
        EXPECT_EQ(decision.refusal, test.refusal) << test.what;
        EXPECT_EQ(decision.payments, test.payments) << test.what;
        EXPECT_EQ(decision.customerId, test.customerId) << test.what;
        EXPECT_DOUBLE_EQ(decision.creditAmount, test.credit) << test.what;
    }
}

// Change is tendered minus the amount, but never below zero. Quick amounts begin with the whole
// amount (12345.6 gives 12346) and add larger round values, so 42300 offers 43000, 45000 and
// 50000, while 0 offers only 0.
TEST(PaymentSheetRulesTest, ChangeAndQuickAmounts) {
    EXPECT_DOUBLE_EQ(changeDue(42300, 50000), 7700);
    EXPECT_DOUBLE_EQ(changeDue(42300, 20000), 0);
    struct Case {
        double amount;
        std::vector<double> chips;
    };
    const Case cases[] = {
        {42300, {42300, 43000, 45000, 50000}},
        {120000, {120000, 150000, 200000}},
        {0, {0}},
        {12345.6, {12346, 13000, 15000, 20000}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(quickAmounts(test.amount), test.chips) << test.amount;
    }
}

// addMixedRow inserts the next unused method before the last row and stops at three rows. The last
// row, and any row in a two-row list, cannot be removed, and asking to remove one returns the rows
// unchanged.
TEST(PaymentSheetRulesTest, MixedRowsNeverShareAMethod) {
    using Rows = std::vector<MixedRow>;
    const Rows added = addMixedRow(initialMixedRows());
    EXPECT_EQ(added, (Rows{{cash, 0}, {mobile, 0}, {card, 0}}));
    EXPECT_EQ(addMixedRow(added), added);  // three at most

    EXPECT_FALSE(canRemoveMixedRow(initialMixedRows(), 0));
    EXPECT_TRUE(canRemoveMixedRow(added, 0));
    EXPECT_TRUE(canRemoveMixedRow(added, 1));
    EXPECT_FALSE(canRemoveMixedRow(added, 2));
    EXPECT_EQ(removeMixedRow(added, 1), (Rows{{cash, 0}, {card, 0}}));
    EXPECT_EQ(removeMixedRow(added, 2), added);

    struct Case {
        const char* what;
        Rows rows;
        std::size_t index;
        QString method;
        Rows expected;
    };
    // Giving a row a method that another row already uses hands that other row a different method,
    // so methods stay distinct. Amounts stay with their row positions: {cash 5, card 0} with row 1
    // set to cash becomes {card 5, cash 0}.
    const Case cases[] = {
        {"second row to cash moves the first to card", {{cash, 5}, {card, 0}}, 1, cash,
         {{card, 5}, {cash, 0}}},
        {"a free method moves nobody", {{cash, 5}, {card, 0}}, 0, credit, {{credit, 5}, {card, 0}}},
        {"three rows: the displaced row takes the first free one", {{cash, 1}, {card, 2}, {mobile, 0}},
         2, cash, {{card, 1}, {mobile, 2}, {cash, 0}}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(setMixedRowMethod(test.rows, test.index, test.method), test.expected)
            << test.what;
    }
}

// Credit is offered when the method is credit or when a mixed choice has a credit row; rows are
// ignored for other methods. Providers work the same way for mobile. The remainder is the total
// minus the typed rows, so 50000 - 20000 - 10000 = 20000, which is also the last row's amount, and
// it is never below 0. The over-total check allows 0.5, so 30000 typed exceeds 29999 but not
// 29999.5.
TEST(PaymentSheetRulesTest, WhatTheSheetShows) {
    const PaymentChoice creditRow = choose(mixed, {{credit, 0}, {card, 0}});
    EXPECT_TRUE(offersCredit(creditRow));
    EXPECT_TRUE(offersCredit(choose(credit)));
    EXPECT_FALSE(offersCredit(choose(cash)));
    EXPECT_FALSE(offersCredit(choose(cash, {{credit, 0}, {card, 0}})));  // rows of another method
    EXPECT_TRUE(offersProviders(choose(mobile)));
    EXPECT_TRUE(offersProviders(choose(mixed, {{mobile, 0}, {card, 0}})));
    EXPECT_FALSE(offersProviders(choose(card)));

    const std::vector<MixedRow> rows{{cash, 20000}, {card, 10000}, {credit, 0}};
    EXPECT_DOUBLE_EQ(mixedRemainder(50000, rows), 20000);
    EXPECT_DOUBLE_EQ(mixedRowAmount(50000, rows, 2), 20000);
    EXPECT_DOUBLE_EQ(mixedRemainder(20000, rows), 0);
    EXPECT_TRUE(mixedOverTotal(29999, rows));
    EXPECT_FALSE(mixedOverTotal(29999.5, rows));
}

}  // namespace
}  // namespace savdix
