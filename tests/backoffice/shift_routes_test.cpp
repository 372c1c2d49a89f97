/*
 * Tests the shift routes: opening, the current-shift view, closing with a summary of pushed sales,
 * and the refusals around them. The fixture logs in as K001 and records that user's branch and
 * first terminal. open() uses these with whichever token it is given.
 */
#include "backoffice_fixture.h"

namespace savdix::backoffice::test {
namespace {

class ShiftRoutesTest : public BackOfficeTest {
protected:
    void SetUp() override {
        BackOfficeTest::SetUp();
        token = login("K001");
        branch = me(token)["branch_id"];
        terminal = terminalOf(token);
    }

    Answer open(double cash, const std::string& who) {
        return post("/shifts/open",
                    {{"branch_id", branch}, {"terminal_id", terminal}, {"opening_cash", cash}},
                    who);
    }

    std::string token;
    std::string branch;
    std::string terminal;
};

// The sales are 10000 cash, 10000 cash and 3000 card, plus a 3000 cash refund of s3. They give
// total_sales 23000 and by_payment of 20000 cash and 3000 card, with the refund left out.
// cash_sales 17000 is the cash sales less the cash refund, and expected_cash 67000 is the 50000
// opening cash plus that.
TEST_F(ShiftRoutesTest, SummaryCountsThePushedSalesAndRefundsOfTheShift) {
    // No shift is open yet, so shift is null.
    EXPECT_TRUE(get("/shifts/current", token).body["shift"].is_null());
    const Answer opened = open(50000, token);
    ASSERT_EQ(opened.status, 201) << opened.raw;
    const std::string shiftId = opened.body["shift"]["id"];
    EXPECT_EQ(opened.body["shift"]["status"], "open");
    EXPECT_DOUBLE_EQ(opened.body["shift"]["opening_cash"].get<double>(), 50000);

    auto sale = [&](const std::string& id, double amount, const std::string& method) {
        return salePayload(id, "sale", shiftId,
                           json::array({saleLine(id + "-l", "5000", 1, amount)}),
                           json::array({payment(id + "-p", method, amount)}));
    };
    const json refund =
        salePayload("r1", "refund", shiftId, json::array({saleLine("r1-l", "5000", 1, 3000)}),
                    json::array({payment("r1-p", "cash", 3000)}), nullptr, "s3");
    const Answer pushed =
        post("/sync/push",
             {{"terminal_id", terminal},
              {"events", json::array({event("e1", "sale", sale("s1", 10000, "cash")),
                                      event("e2", "sale", sale("s2", 10000, "cash")),
                                      event("e3", "sale", sale("s3", 3000, "card")),
                                      event("e4", "sale", refund)})}},
             token);
    ASSERT_EQ(pushed.status, 200) << pushed.raw;

    const json current = get("/shifts/current", token).body;
    EXPECT_EQ(current["shift"]["id"], shiftId);
    // The refund is not counted in sales_count.
    EXPECT_EQ(current["summary"]["sales_count"], 3);

    const Answer closed = post("/shifts/" + shiftId + "/close", {{"counted_cash", 67000}}, token);
    ASSERT_EQ(closed.status, 200) << closed.raw;
    const json& summary = closed.body["summary"];
    EXPECT_EQ(summary["sales_count"], 3);
    EXPECT_DOUBLE_EQ(summary["total_sales"].get<double>(), 23000);
    EXPECT_EQ(summary["refund_count"], 1);
    EXPECT_DOUBLE_EQ(summary["refund_total"].get<double>(), 3000);
    EXPECT_DOUBLE_EQ(summary["cash_sales"].get<double>(), 17000);
    EXPECT_DOUBLE_EQ(summary["expected_cash"].get<double>(), 67000);
    EXPECT_DOUBLE_EQ(summary["by_payment"]["cash"].get<double>(), 20000);
    EXPECT_DOUBLE_EQ(summary["by_payment"]["card"].get<double>(), 3000);
    EXPECT_EQ(summary["by_payment"].size(), 2u);
    // Closing ends the shift, so the current view is empty again.
    EXPECT_TRUE(get("/shifts/current", token).body["shift"].is_null());
}

// Braced initialisation runs each Case's request in written order while the K001 shift is open.
TEST_F(ShiftRoutesTest, OpeningAndClosingFollowTheShiftRules) {
    ASSERT_EQ(open(0, token).status, 201);
    const std::string shiftId = get("/shifts/current", token).body["shift"]["id"];

    // K003 supplies a second user; the cases below use its token against K001's branch and
    // terminal, and against its own.
    const std::string other = login("K003");
    const json otherUser = me(other);
    struct Case {
        const char* name;
        Answer answer;
        int status;
    };
    const std::vector<Case> cases = {
        {"second shift of the same cashier", open(0, token), 409},
        {"another branch", open(0, other), 403},
        {"negative opening cash",
         post("/shifts/open",
              {{"branch_id", otherUser["branch_id"]},
               {"terminal_id", terminalOf(other)},
               {"opening_cash", -1}},
              other),
         422},
        {"opening cash as text",
         post("/shifts/open",
              {{"branch_id", branch}, {"terminal_id", terminal}, {"opening_cash", "100"}}, token),
         422},
        {"unknown terminal",
         post("/shifts/open",
              {{"branch_id", otherUser["branch_id"]}, {"terminal_id", "nope"}, {"opening_cash", 0}},
              other),
         404},
        {"close by another cashier",
         post("/shifts/" + shiftId + "/close", {{"counted_cash", 0}}, other), 403},
        {"close of unknown shift", post("/shifts/nope/close", {{"counted_cash", 0}}, token), 404},
        {"close without counted cash", post("/shifts/" + shiftId + "/close", json::object(), token),
         422},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.answer.status, c.status) << c.name << ": " << c.answer.raw;
        EXPECT_TRUE(c.answer.body["message"].is_string()) << c.name;
    }
    // None of the refused requests closed or replaced the shift: it closes once with 200, and a
    // second close is 409.
    EXPECT_EQ(get("/shifts/current", token).body["shift"]["id"], shiftId);
    EXPECT_EQ(post("/shifts/" + shiftId + "/close", {{"counted_cash", 0}}, token).status, 200);
    EXPECT_EQ(post("/shifts/" + shiftId + "/close", {{"counted_cash", 0}}, token).status, 409);
}

}  // namespace
}  // namespace savdix::backoffice::test
