/*
 * Tests RefundPlan, which holds a sale's lines, the quantity of each product already returned, and
 * a selection of what to refund now. toggled and stepped return new plans, which each test assigns
 * back to its variable. The tests check returnable and remaining quantities, refund totals and
 * when a record allows a refund at all.
 */
#include "core/sales/refund_plan.h"

#include <gtest/gtest.h>

namespace savdix {
namespace {

// The unit price is derived as lineTotal / quantity, and a zero quantity gets price 0 instead of a
// division by zero.
SaleItem line(const char* id, const char* product, double quantity, double lineTotal) {
    SaleItem item;
    item.id = QString::fromLatin1(id);
    item.saleId = QStringLiteral("sale-1");
    item.productId = QString::fromLatin1(product);
    item.name = QStringLiteral("Mahsulot ") + item.productId;
    item.quantity = quantity;
    item.unitPrice = quantity == 0 ? 0 : lineTotal / quantity;
    item.lineTotal = lineTotal;
    return item;
}

TEST(RefundPlan, ThreeUnitsWithOneReturnedLeaveTwoToReturn) {
    // 3 units for 30000 with 1 of p1 returned: 2 can still be returned, and the returned unit is
    // worth 30000 / 3 = 10000.
    RefundPlan plan(false, {line("l1", "p1", 3, 30000)}, {{QStringLiteral("p1"), 1}});
    const SaleItem l1 = plan.lines()[0];
    EXPECT_EQ(plan.returned(l1), 1);
    EXPECT_EQ(plan.returnable(l1), 2);
    EXPECT_EQ(plan.remaining(l1), 2);  // nothing selected at first
    EXPECT_EQ(plan.lineRefund(l1), 0);
    EXPECT_DOUBLE_EQ(plan.refundedAmount(l1), 10000);
    EXPECT_DOUBLE_EQ(plan.alreadyRefundedTotal(), 10000);
    EXPECT_FALSE(plan.anySelected());
    EXPECT_TRUE(plan.refundAllowed());

    // Toggling with nothing selected selects every returnable unit: 2 × 10000 = 20000.
    plan = plan.toggled();  // "Refund all"
    EXPECT_EQ(plan.remaining(l1), 0);
    EXPECT_DOUBLE_EQ(plan.refundTotal(), 20000);  // two thirds of the line
    ASSERT_EQ(plan.selection().size(), 1u);
    EXPECT_EQ(plan.selection()[0].quantity, 2);

    // Toggling with a full selection clears it.
    plan = plan.toggled();  // "Clear"
    EXPECT_FALSE(plan.anySelected());
    EXPECT_TRUE(plan.selection().empty());
}

TEST(RefundPlan, AWeighedLineStepsByOneHeldBetweenZeroAndWhatIsLeft) {
    RefundPlan plan(false, {line("l1", "p1", 1.5, 45000)}, {});
    struct Step {
        int direction;
        double remaining;
    };
    // Each step moves what remains by one, held between 0 and 1.5: 1.5 → 0.5 → 0, stays 0, then 1
    // → 1.5, and stays 1.5.
    const Step steps[] = {{-1, 0.5}, {-1, 0}, {-1, 0}, {+1, 1}, {+1, 1.5}, {+1, 1.5}};
    for (const Step& s : steps) {
        plan = plan.stepped(QStringLiteral("l1"), s.direction);
        EXPECT_DOUBLE_EQ(plan.remaining(plan.lines()[0]), s.remaining) << s.direction;
    }
}

TEST(RefundPlan, LinesOfOneProductShareWhatWasReturnedOfIt) {
    // The single returned p1 counts against both p1 lines (2 − 1 = 1 and 3 − 1 = 2), while the p2
    // line keeps its 1.
    const RefundPlan plan(false, {line("l1", "p1", 2, 20000), line("l2", "p1", 3, 30000), line("l3", "p2", 1, 5000)},
                          {{QStringLiteral("p1"), 1}});
    EXPECT_EQ(plan.returned(plan.lines()[0]), 1);
    EXPECT_EQ(plan.returned(plan.lines()[1]), 1);
    EXPECT_EQ(plan.returnable(plan.lines()[0]), 1);
    EXPECT_EQ(plan.returnable(plan.lines()[1]), 2);
    EXPECT_EQ(plan.returnable(plan.lines()[2]), 1);
}

TEST(RefundPlan, WhatARecordAllows) {
    struct Case {
        const char* name;
        bool isRefund;
        double returned;
        bool allowed;
        bool fully;
    };
    // Returning more than was sold (5 of 2) counts as fully returned; a refund record never allows
    // a refund and never shows as returned, whatever the figures say.
    const Case cases[] = {
        {"a sale with nothing returned", false, 0, true, false},
        {"a sale returned in full", false, 2, false, true},
        {"more returned than sold counts as all of it", false, 5, false, true},
        {"a refund record", true, 0, false, false},
        {"a refund record ignores returned figures", true, 2, false, false},
    };
    for (const Case& c : cases) {
        const RefundPlan plan(c.isRefund, {line("l1", "p1", 2, 20000)}, {{QStringLiteral("p1"), c.returned}});
        EXPECT_EQ(plan.refundAllowed(), c.allowed) << c.name;
        EXPECT_EQ(plan.fullyReturned(plan.lines()[0]), c.fully) << c.name;
        EXPECT_FALSE(plan.anySelected()) << c.name;
    }
}

TEST(RefundPlan, ALineSoldAsNothingRefundsNothing) {
    RefundPlan plan(false, {line("l1", "p1", 0, 0)}, {});
    // Toggling a zero-quantity line selects nothing worth money, and such a plan allows no refund.
    plan = plan.toggled();
    EXPECT_EQ(plan.refundTotal(), 0);
    EXPECT_FALSE(plan.refundAllowed());
}

}  // namespace
}  // namespace savdix
