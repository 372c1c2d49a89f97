/*
 * Drives the back office's /sync/push endpoint end to end: each test signs a cashier in, posts
 * batches of till events and checks the per-event statuses in the answer against the stock and
 * customer debt those events move. The fixture finds one packaged and one weighed stock-tracked
 * product before each test. push wraps an event list with the terminal and token, and statusesOf
 * lines the answers up in event order. Stock read through product() before and after a push shows
 * whether an event was applied once, not at all, or in what amount.
 */
#include "backoffice_fixture.h"

namespace savdix::backoffice::test {
namespace {

class SyncPushTest : public BackOfficeTest {
protected:
    // Both products come from the first 200 of the catalogue. When several qualify, the last one
    // in page order wins for each kind. Inactive or untracked products are skipped so that every
    // stock check below can see a change.
    void SetUp() override {
        BackOfficeTest::SetUp();
        token = login("K001");
        terminal = terminalOf(token);
        const Answer page = get("/products?per_page=200", token);
        for (const json& p : page.body["data"]) {
            if (p["track_stock"] == true && p["is_active"] == true) {
                (p["is_weighted"] == true ? weighed : tracked) = p["id"].get<std::string>();
            }
        }
        // A fatal assertion in SetUp stops the test before its body runs, so no test works on an
        // empty product id.
        ASSERT_FALSE(tracked.empty());
        ASSERT_FALSE(weighed.empty());
    }

    Answer push(const json& events) {
        // The terminal is the one the token's login belongs to. An unknown or missing terminal
        // makes the whole request fail with 422, as the last test shows.
        return post("/sync/push", {{"terminal_id", terminal}, {"events", events}}, token);
    }

    static json statusesOf(const Answer& answer) {
        // Results come back one per event in the order sent, so this array can be compared with a
        // literal list of expected statuses.
        json statuses = json::array();
        for (const json& r : answer.body["results"]) {
            statuses.push_back(r["status"]);
        }
        return statuses;
    }

    json cashSale(const std::string& saleId, const std::string& productId, double quantity,
                  double price = 1000) {
        // One line and one cash payment that covers it exactly: quantity 2 at the default price of
        // 1000 pays 2000, so the payments-versus-total rule passes. Line and payment ids are
        // derived from the sale id, which keeps them distinct between sales.
        return salePayload(saleId, "sale", nullptr,
                           json::array({saleLine(saleId + "-l", productId, quantity, price)}),
                           json::array({payment(saleId + "-p", "cash", quantity * price)}));
    }

    std::string token;
    std::string terminal;
    std::string tracked;  // a packaged product whose stock is kept
    std::string weighed;  // a tracked product sold by the kilogram
};

TEST_F(SyncPushTest, TheSameEventTwiceIsAppliedOnceThenConflict) {
    const double before = product(token, tracked)["stock"];
    const json events = json::array({event("e1", "sale", cashSale("s1", tracked, 2))});

    // The second, identical push is answered conflict rather than applied again, and the stock
    // check below shows the sale counted only once.
    const Answer first = push(events);
    ASSERT_EQ(first.status, 200) << first.raw;
    EXPECT_EQ(first.body["results"][0]["event_uid"], "e1");
    EXPECT_EQ(first.body["results"][0]["status"], "applied");
    const Answer second = push(events);
    EXPECT_EQ(second.body["results"][0]["status"], "conflict");

    EXPECT_DOUBLE_EQ(product(token, tracked)["stock"].get<double>(), before - 2);
}

TEST_F(SyncPushTest, OneBadEventIsRejectedWhileTheRestOfTheBatchApplies) {
    const double before = product(token, tracked)["stock"];
    json missingItems = cashSale("s3", tracked, 1);
    missingItems.erase("items");
    json stringTotal = cashSale("s4", tracked, 1);
    stringTotal["total"] = "1000";
    // Two good sales surround four bad entries: an unknown entity type, a sale without items, a
    // total sent as text, and an entry with nothing but entity_type. The last entry repeats uid a,
    // applied earlier in the same batch, so it conflicts.
    const json events = json::array({
        event("a", "sale", cashSale("s2", tracked, 1)),
        event("b", "gift_card", {{"id", "g1"}}),
        event("c", "sale", missingItems),
        event("d", "sale", stringTotal),
        {{"entity_type", "sale"}},
        event("f", "sale", cashSale("s5", tracked, 3)),
        event("a", "sale", cashSale("s2", tracked, 1)),
    });
    const Answer answer = push(events);
    ASSERT_EQ(answer.status, 200) << answer.raw;
    EXPECT_EQ(statusesOf(answer), json::array({"applied", "rejected", "rejected", "rejected",
                                               "rejected", "applied", "conflict"}));
    // Entries 1 to 4 are the rejected ones, and each must carry a textual reason, while an applied
    // entry carries a null error.
    for (std::size_t i = 1; i <= 4; ++i) {
        EXPECT_TRUE(answer.body["results"][i]["error"].is_string()) << i;
    }
    EXPECT_TRUE(answer.body["results"][0]["error"].is_null());
    // Only s2 (1 unit) and s5 (3 units) moved stock, giving before - 4. The repeated a must not
    // take a second unit.
    EXPECT_DOUBLE_EQ(product(token, tracked)["stock"].get<double>(), before - 4);

    // A rejected event is not held: once fixed, the same uid applies.
    EXPECT_EQ(push(json::array({event("c", "sale", cashSale("s3", tracked, 1))}))
                  .body["results"][0]["status"],
              "applied");
}

TEST_F(SyncPushTest, SaleRulesRejectInconsistentSales) {
    // Shared line of one unit at 1000, so every case that reuses it has a total of 1000.
    const json line = json::array({saleLine("x-l", tracked, 1, 1000)});
    json reusedSaleId = cashSale("s1", tracked, 1);
    struct Case {
        const char* name;
        json payload;
    };
    // Each case breaks one rule, and its name is printed if it is accepted anyway. The sixth and
    // seventh salePayload arguments are the customer and the refunded sale, as the credit and
    // refund tests use them.
    const std::vector<Case> cases = {
        {"payments short of total",
         salePayload("x1", "sale", nullptr, line, json::array({payment("x1p", "cash", 500)}))},
        {"credit without customer",
         salePayload("x2", "sale", nullptr, line, json::array({payment("x2p", "credit", 1000)}))},
        {"unknown method",
         salePayload("x4", "sale", nullptr, line, json::array({payment("x4p", "barter", 1000)}))},
        {"unknown shift",
         salePayload("x5", "sale", "no-shift", line, json::array({payment("x5p", "cash", 1000)}))},
        {"zero quantity",
         salePayload("x6", "sale", nullptr, json::array({saleLine("x6-l", tracked, 0, 1000)}),
                     json::array())},
        {"refund of a refund",
         salePayload("x7", "refund", nullptr, line, json::array({payment("x7p", "cash", 1000)}),
                     nullptr, "r0")},
        {"bad type",
         salePayload("x8", "gift", nullptr, line, json::array({payment("x8p", "cash", 1000)}))},
    };
    // r0 refunds s1, so r0 is itself a refund, and the case that refunds r0 must fail.
    const json refundOfFirst =
        salePayload("r0", "refund", nullptr, line, json::array({payment("r0p", "cash", 1000)}),
                    nullptr, "s1");
    // The baseline sale and its refund go in before the stock snapshot, so the snapshot already
    // includes them.
    ASSERT_EQ(statusesOf(push(json::array({event("first", "sale", reusedSaleId),
                                           event("refund", "sale", refundOfFirst)}))),
              json::array({"applied", "applied"}));
    const double before = product(token, tracked)["stock"];
    // Sale id s1 sent under a new event uid is not a duplicate event but a second attempt at an
    // existing sale, and it is rejected rather than answered conflict.
    json events = json::array({event("again", "sale", reusedSaleId)});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        events.push_back(event("case" + std::to_string(i), "sale", cases[i].payload));
    }
    const Answer answer = push(events);
    ASSERT_EQ(answer.body["results"].size(), cases.size() + 1);
    EXPECT_EQ(answer.body["results"][0]["status"], "rejected") << "a sale id under a second event";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(answer.body["results"][i + 1]["status"], "rejected") << cases[i].name;
    }
    // Nothing in the batch was applied, so stock must equal the snapshot exactly.
    EXPECT_DOUBLE_EQ(product(token, tracked)["stock"].get<double>(), before);
}

TEST_F(SyncPushTest, RefundsReturnStockAndCannotExceedWhatWasSold) {
    // 2.5 kg of the weighed product are sold at 14000 a kilogram. Every refund below points back
    // at this sale s1.
    ASSERT_EQ(push(json::array({event("sale", "sale", cashSale("s1", weighed, 2.5, 14000))}))
                  .body["results"][0]["status"],
              "applied");
    const double afterSale = product(token, weighed)["stock"];

    auto refund = [&](const std::string& id, double quantity) {
        return salePayload(
            id, "refund", nullptr, json::array({saleLine(id + "-l", weighed, quantity, 14000)}),
            json::array({payment(id + "-p", "cash", quantity * 14000)}), nullptr, "s1");
    };
    // Refunds add up against the 2.5 sold. r1 brings the refunded total to 1.5. r2 would reach 3.0
    // and is rejected. r3 brings it to exactly 2.5 and is still allowed, so the limit is
    // inclusive.
    const Answer answer = push(
        json::array({event("r1", "sale", refund("r1", 1.5)), event("r2", "sale", refund("r2", 1.5)),
                     event("r3", "sale", refund("r3", 1.0))}));
    EXPECT_EQ(statusesOf(answer), json::array({"applied", "rejected", "applied"}));
    // Only the two applied refunds return stock: 1.5 + 1.0 = 2.5.
    EXPECT_DOUBLE_EQ(product(token, weighed)["stock"].get<double>(), afterSale + 2.5);
}

TEST_F(SyncPushTest, CustomersCreditSalesAndRepaymentsMoveDebts) {
    const json newCustomer = {{"id", "0b8a3c2e-4c1f-4f7a-9d55-8f2e8e0c1a11"},
                              {"name", "Yangi mijoz"},
                              {"phone", "+998 90 000-00-01"},
                              {"branch_id", me(token)["branch_id"]}};
    const std::string id = newCustomer["id"];
    // Three units at 10000 make a total of 30000, paid as 10000 in cash and 20000 on credit, so
    // the customer owes 20000 after this sale.
    const json credit = salePayload(
        "cs1", "sale", nullptr, json::array({saleLine("cs1-l", tracked, 3, 10000)}),
        json::array({payment("cs1-p1", "cash", 10000), payment("cs1-p2", "credit", 20000)}), id);
    const json repay = {{"id", "rp1"},          {"customer_id", id},
                        {"amount", 5000.0},     {"method", "cash"},
                        {"branch_id", nullptr}, {"paid_at", "2024-06-01T11:00:00.000Z"}};
    const json overpay = {{"id", "rp2"},          {"customer_id", id},
                          {"amount", 100000.0},   {"method", "card"},
                          {"branch_id", nullptr}, {"paid_at", "2024-06-01T12:00:00.000Z"}};

    // The customer is created in the same batch, just before the sale that names it. The 20000
    // owed minus the 5000 repayment leaves 15000.
    Answer answer =
        push(json::array({event("c1", "customer", newCustomer), event("c2", "sale", credit),
                          event("c3", "customer_payment", repay)}));
    EXPECT_EQ(statusesOf(answer), json::array({"applied", "applied", "applied"}));
    EXPECT_EQ(customer(token, id)["name"], "Yangi mijoz");
    EXPECT_DOUBLE_EQ(customer(token, id)["debt_balance"].get<double>(), 15000);

    answer = push(json::array(
        {event("c4", "customer_payment", overpay),
         event("c5", "customer_payment",
               {{"id", "rp3"}, {"customer_id", "ghost"}, {"amount", 1.0}, {"method", "cash"}})}));
    // The ghost's own event may still be on its way: the repayment is kept, not refused.
    EXPECT_EQ(statusesOf(answer), json::array({"applied", "applied"}));
    // The 100000 card repayment exceeds the 15000 owed, yet the balance ends at 0 instead of going
    // negative.
    EXPECT_DOUBLE_EQ(customer(token, id)["debt_balance"].get<double>(), 0);
}

TEST_F(SyncPushTest, EventsThatArriveBeforeWhatTheyReferToAreApplied) {
    // A till pushes only what is due: an event backing off is overtaken by later ones.
    const double before = product(token, tracked)["stock"];
    // The refund points at sale late-s and the credit sale at a customer, and neither exists yet
    // when this first batch is pushed.
    const json refund = salePayload(
        "late-r", "refund", nullptr, json::array({saleLine("late-r-l", tracked, 1, 1000)}),
        json::array({payment("late-r-p", "cash", 1000)}), nullptr, "late-s");
    const std::string customerId = "5d0c7f5e-2f7e-4b8e-9a43-1c0f4f3b7a20";
    const json credit = salePayload(
        "late-c", "sale", nullptr, json::array({saleLine("late-c-l", tracked, 2, 1000)}),
        json::array({payment("late-c-p", "credit", 2000)}), customerId);

    Answer answer = push(json::array({event("e-refund", "sale", refund),
                                      event("e-credit", "sale", credit)}));
    EXPECT_EQ(statusesOf(answer), json::array({"applied", "applied"})) << answer.raw;

    // The missing sale and customer now arrive, after the events that refer to them were already
    // applied.
    answer = push(json::array(
        {event("e-sale", "sale", cashSale("late-s", tracked, 3)),
         event("e-customer", "customer",
               {{"id", customerId}, {"name", "Kechikkan mijoz"}, {"phone", nullptr},
                {"branch_id", me(token)["branch_id"]}})}));
    EXPECT_EQ(statusesOf(answer), json::array({"applied", "applied"})) << answer.raw;

    // Sold 3 and 2, refunded 1, whatever the order of arrival.
    EXPECT_DOUBLE_EQ(product(token, tracked)["stock"].get<double>(), before - 4);
    // The debt is the 2000 credit of late-c, recorded even though the customer row came later.
    EXPECT_EQ(customer(token, customerId)["name"], "Kechikkan mijoz");
    EXPECT_DOUBLE_EQ(customer(token, customerId)["debt_balance"].get<double>(), 2000);
}

TEST_F(SyncPushTest, MalformedPushRequestsChangeNothing) {
    const double before = product(token, tracked)["stock"];
    const json good = json::array({event("ok", "sale", cashSale("s1", tracked, 1))});
    // Each request below is refused as a whole, and the good sale it carries must not be applied.
    // An unknown terminal, a missing terminal and events that are not an array answer 422. A body
    // cut off mid-array is not valid JSON and answers 400.
    EXPECT_EQ(post("/sync/push", {{"terminal_id", "unknown"}, {"events", good}}, token).status,
              422);
    EXPECT_EQ(post("/sync/push", {{"events", good}}, token).status, 422);
    EXPECT_EQ(post("/sync/push", {{"terminal_id", terminal}, {"events", "e1"}}, token).status, 422);
    EXPECT_EQ(postRaw("/sync/push", "{\"terminal_id\": \"" + terminal + "\", \"events\": [", token)
                  .status,
              400);
    // Unchanged stock shows that none of the refused requests applied event ok.
    EXPECT_DOUBLE_EQ(product(token, tracked)["stock"].get<double>(), before);
}

}  // namespace
}  // namespace savdix::backoffice::test
