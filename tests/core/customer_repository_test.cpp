/*
 * Tests Customer's parsing of server objects and database rows, then CustomerRepository against a
 * real SQLite file and a scripted HTTP server. The repository cases cover branch-scoped search
 * with a result limit, adding customers, repaying debt, bumping debt locally and pulling the
 * server's list. Adding and repaying queue outbox events whose rows and payloads are compared text
 * for text. Local bumps queue none. A pull either stores the whole list or leaves the table
 * exactly as it was. The UnsentDebtTest fixture commits sales through a real SaleRepository so the
 * outbox holds genuine payloads. It then checks that a pull keeps credit sales and repayments
 * still waiting in the outbox until they are acknowledged.
 */
#include "core/common/errors.h"
#include "core/customers/customer_repository.h"
#include "core/db/app_database.h"
#include "core/models/customer.h"
#include "core/net/api_client.h"
#include "core/net/network_manager_factory.h"
#include "core/pos/sale_repository.h"
#include "testkit/await.h"
#include "testkit/db_rows.h"
#include "testkit/scripted_server.h"
#include "testkit/test_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace savdix {
namespace {

using json = nlohmann::ordered_json;
using testkit::await;
using testkit::ScriptedReply;
using testkit::ScriptedServer;

TEST(CustomerRecordTest, ReadsServerObjectsAndRows) {
    // Numeric id and phone become strings, a missing name becomes empty and a missing card_code
    // becomes nullopt.
    const Customer fromApi = Customer::fromApi(
        {{"id", 17}, {"phone", 998901234567}, {"debt_balance", 1500}, {"branch_id", "b1"}});
    EXPECT_EQ(fromApi.id, "17");
    EXPECT_EQ(fromApi.name, "");
    EXPECT_EQ(fromApi.phone, QStringLiteral("998901234567"));
    EXPECT_EQ(fromApi.cardCode, std::nullopt);
    EXPECT_DOUBLE_EQ(fromApi.debtBalance, 1500);

    // ordered_json keeps insertion order, so the key list checks toRow's column order, and fromRow
    // must read the row back to an equal Customer.
    const json row = fromApi.toRow(QStringLiteral("2026-03-14T14:30:00.000"));
    std::vector<std::string> keys;
    for (const auto& [key, value] : row.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "phone", "card_code", "branch_id",
                                              "debt_balance", "updated_at"}));
    EXPECT_EQ(Customer::fromRow(row), fromApi);

    // fromRow is stricter than fromApi: a numeric id, a missing name or text in debt_balance each
    // throws FormatError.
    const json bad[] = {json{{"id", 1}, {"name", "A"}}, json{{"id", "1"}},
                        json{{"id", "1"}, {"name", "A"}, {"debt_balance", "lots"}}};
    for (const json& b : bad) {
        EXPECT_THROW(Customer::fromRow(b), FormatError) << b.dump();
    }
    // fromApi still needs an id and a numeric debt, even though it tolerates a numeric id and no
    // name.
    EXPECT_THROW(Customer::fromApi({{"name", "no id"}}), FormatError);
    EXPECT_THROW(Customer::fromApi({{"id", 1}, {"debt_balance", "lots"}}), FormatError);
}

class CustomerRepositoryTest : public ::testing::Test {
protected:
    // The client goes straight to the scripted server, the database is a file in the environment's
    // directory, and the repository shares both with the environment's clock.
    CustomerRepositoryTest()
        : api(std::make_shared<ApiClient>(env.store, makeDirectNetworkManager(),
                                          ApiClient::Options{server.url("/api/v1"), {}})),
          db(std::make_shared<AppDatabase>(
              env.dir.file(QString::fromLatin1(AppDatabase::fileName)))),
          repository(api, db, env.clock) {}

    void seed(const std::string& id, const std::string& name, const std::string& phone,
              const std::string& card, const std::string& branch, double debt) {
        const auto quoted = [](const std::string& v) {
            // An empty argument becomes SQL NULL, which is how the seeds give a customer no phone,
            // card or name.
            return v.empty() ? std::string("NULL") : "'" + v + "'";
        };
        testkit::exec(*db, "INSERT INTO customers (id, name, phone, card_code, branch_id, "
                           "debt_balance) VALUES (" + quoted(id) + ", " + quoted(name) + ", " +
                               quoted(phone) + ", " + quoted(card) + ", " + quoted(branch) +
                               ", " + std::to_string(debt) + ")");
    }

    static std::vector<QString> ids(const std::vector<Customer>& customers) {
        std::vector<QString> found;
        for (const Customer& c : customers) {
            found.push_back(c.id);
        }
        return found;
    }

    std::vector<testkit::RowTexts> events() {
        // Returns the outbox rows in queue order, each as column texts, with NULL shown as <null>.
        return testkit::rows(*db, "SELECT * FROM sync_queue ORDER BY sequence");
    }

    testkit::TestEnvironment env;
    ScriptedServer server;
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<AppDatabase> db;
    CustomerRepository repository;
};

TEST_F(CustomerRepositoryTest, SearchMatchesNamePhoneOrCardWithinTheBranch) {
    // Branch b1 holds c1 to c3 and b2 holds c4 to c6; c6's lowercase name sorts after every
    // capitalised one.
    seed("c1", "Zafar", "+998901112233", "", "b1", 0);
    seed("c2", "Aziza 90", "", "", "b1", 0);
    seed("c3", "Bobur", "", "CARD-9055", "b1", 0);
    seed("c4", "Dilshod", "+998901234567", "", "b2", 0);
    seed("c5", "Kamola", "+998977770000", "", "b2", 0);
    seed("c6", "aziz", "", "", "b2", 0);

    struct Case {
        QString query;
        std::optional<QString> branch;
        std::vector<QString> expected;
    };
    // "90" in b1 finds c2 by name, c3 by card and c1 by phone, listed by name. Blank text matches
    // the whole branch. "AZIZ" matches both "Aziza 90" and "aziz", so matching ignores case. "%"
    // returns every b1 customer, and the quoted SQL text matches nothing.
    const Case cases[] = {
        {"90", "b1", {"c2", "c3", "c1"}},
        {"90", std::nullopt, {"c2", "c3", "c4", "c1"}},
        {"   ", "b2", {"c4", "c5", "c6"}},
        {"", std::nullopt, {"c2", "c3", "c4", "c5", "c1", "c6"}},
        {"AZIZ", std::nullopt, {"c2", "c6"}},
        {"%", "b1", {"c2", "c3", "c1"}},
        {"'; DROP TABLE customers; --", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ids(await(repository.search(c.query, c.branch))), c.expected)
            << c.query.toStdString();
    }
}

TEST_F(CustomerRepositoryTest, SearchStopsAtItsLimit) {
    // Sixty customers named Mijoz 100 to 159 all sort after one another by name, so the first 50
    // are c100 to c149.
    for (int i = 0; i < 60; ++i) {
        seed("c" + std::to_string(100 + i), "Mijoz " + std::to_string(100 + i), "", "", "b1", 0);
    }
    const auto first = await(repository.search(" ", "b1"));
    ASSERT_EQ(first.size(), 50u);
    EXPECT_EQ(first.front().id, "c100");
    EXPECT_EQ(first.back().id, "c149");
    // An explicit limit of 5 overrides the default of 50.
    EXPECT_EQ(await(repository.search("", std::nullopt, 5)).size(), 5u);
}

TEST_F(CustomerRepositoryTest, ANewCustomerIsFoundAtOnceAndAnnounced) {
    // An empty phone is kept as empty; the second customer has neither branch nor phone.
    const Customer added = await(repository.add("b1", "Nodira", QStringLiteral("")));
    const Customer second = await(repository.add(std::nullopt, "Olim", std::nullopt));

    EXPECT_EQ(added.phone, QStringLiteral(""));
    EXPECT_EQ(added.debtBalance, 0);
    const auto found = await(repository.search("Nodira", "b1"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], added);
    EXPECT_EQ(await(repository.byId(second.id)), second);

    // Each add queues one pending create event with zero attempts, sequences 1 and 2, distinct
    // uids and the clock's UTC time. In the payloads an empty phone stays "", while an absent
    // phone or branch becomes null.
    const auto queued = events();
    ASSERT_EQ(queued.size(), 2u);
    const std::string now = env.clock->utcIsoNow().toStdString();
    EXPECT_EQ(queued[0].at("entity_type"), "customer");
    EXPECT_EQ(queued[0].at("entity_id"), added.id.toStdString());
    EXPECT_EQ(queued[0].at("operation"), "create");
    EXPECT_EQ(queued[0].at("status"), "pending");
    EXPECT_EQ(queued[0].at("attempts"), "0");
    EXPECT_EQ(queued[0].at("next_attempt_at"), "<null>");
    EXPECT_EQ(queued[0].at("created_at"), now);
    EXPECT_EQ(queued[0].at("sequence"), "1");
    EXPECT_EQ(queued[1].at("sequence"), "2");
    EXPECT_NE(queued[0].at("event_uid"), queued[1].at("event_uid"));
    EXPECT_EQ(queued[0].at("payload"),
              R"({"id":")" + added.id.toStdString() +
                  R"(","name":"Nodira","phone":"","branch_id":"b1"})");
    EXPECT_EQ(queued[1].at("payload"),
              R"({"id":")" + second.id.toStdString() +
                  R"(","name":"Olim","phone":null,"branch_id":null})");
}

TEST_F(CustomerRepositoryTest, ARepaymentLowersTheDebtNeverBelowZero) {
    struct Case {
        double debt;
        double amount;
        double left;
        std::string amountText;
    };
    // Debt goes down by the amount but is clamped at zero: 120000 minus 200000 leaves 0. The
    // payload still carries the requested amount, written with a decimal point (200000.0).
    const Case cases[] = {
        {120000, 50000, 70000, "50000.0"},
        {120000, 200000, 0, "200000.0"},
        {30000, 30000, 0, "30000.0"},
        {1000, 0.5, 999.5, "0.5"},
    };
    // n names each new customer and also equals the expected queue length, since every repayment
    // adds exactly one event.
    int n = 0;
    for (const Case& c : cases) {
        const std::string id = "c" + std::to_string(++n);
        seed(id, "Mijoz", "", "", "b1", c.debt);

        const Customer after =
            await(repository.repay("b1", QString::fromStdString(id), "cash", c.amount));

        EXPECT_DOUBLE_EQ(after.debtBalance, c.left) << id;
        const auto queued = events();
        ASSERT_EQ(queued.size(), static_cast<std::size_t>(n));
        const auto& event = queued.back();
        EXPECT_EQ(event.at("entity_type"), "customer_payment");
        const std::string now = env.clock->utcIsoNow().toStdString();
        EXPECT_EQ(event.at("created_at"), now);
        // The payload's id equals the event's entity_id, and paid_at equals the clock's UTC time.
        EXPECT_EQ(event.at("payload"), R"({"id":")" + event.at("entity_id") +
                                           R"(","customer_id":")" + id + R"(","amount":)" +
                                           c.amountText + R"(,"method":"cash","branch_id":"b1",)"
                                           R"("paid_at":")" + now + R"("})");
    }
}

TEST_F(CustomerRepositoryTest, RepayingAnUnknownCustomerFailsAfterRecordingTheEvent) {
    // Repaying an unknown id throws DbError, yet the event has already been queued, leaving one
    // row.
    EXPECT_THROW(await(repository.repay(std::nullopt, "ghost", "card", 100)), DbError);
    EXPECT_EQ(events().size(), 1u);
}

TEST_F(CustomerRepositoryTest, ACreditSaleShowsInTheDebtListWithoutAnEvent) {
    seed("c1", "Small", "", "", "b1", 5000);
    seed("c2", "Fresh", "", "", "b1", 0);
    seed("c3", "Other branch", "", "", "b2", 90000);

    // c2 goes from 0 to 30000; an unknown id is a no-op that throws nothing.
    await(repository.bumpLocalDebt("c2", 30000));
    await(repository.bumpLocalDebt("nobody", 30000));

    // withDebt lists by debt from highest down (c3 90000, c2 30000, c1 5000), filtered by branch
    // when one is given.
    EXPECT_EQ(ids(await(repository.withDebt("b1"))), (std::vector<QString>{"c2", "c1"}));
    EXPECT_EQ(ids(await(repository.withDebt(std::nullopt))),
              (std::vector<QString>{"c3", "c2", "c1"}));
    EXPECT_DOUBLE_EQ(await(repository.byId("c2"))->debtBalance, 30000);
    // A local bump stamps updated_at with local time, whereas outbox events carry UTC time.
    EXPECT_EQ(testkit::scalar(*db, "SELECT updated_at FROM customers WHERE id = 'c2'"),
              env.clock->localIsoNow().toStdString());
    EXPECT_TRUE(events().empty());
    EXPECT_FALSE(await(repository.byId("nobody")).has_value());
}

TEST_F(CustomerRepositoryTest, PullTakesTheServersListOrNothing) {
    seed("1", "Old name", "", "", "b1", 70000);
    seed("local", "Only here", "", "", "b1", 100);
    // Server id 1 overwrites the local row's name and debt, id "2" is added, and the local-only
    // row survives.
    server.on("GET", "/api/v1/customers",
              ScriptedReply::json({{"data", {{{"id", 1}, {"name", "Server name"},
                                              {"debt_balance", 120000}, {"branch_id", "b1"}},
                                             {{"id", "2"}, {"name", "New"}}}}}));
    await(repository.pull());

    EXPECT_EQ(await(repository.byId("1"))->name, "Server name");
    EXPECT_DOUBLE_EQ(await(repository.byId("1"))->debtBalance, 120000);
    EXPECT_TRUE(await(repository.byId("2")).has_value());
    EXPECT_TRUE(await(repository.byId("local")).has_value());
    EXPECT_EQ(testkit::scalar(*db, "SELECT updated_at FROM customers WHERE id = '2'"),
              env.clock->localIsoNow().toStdString());

    // A snapshot of every row, compared after each failed pull.
    const std::string before = testkit::scalar(
        *db, "SELECT group_concat(id || ':' || name || ':' || debt_balance, ',') FROM customers");
    // Failures covered: a dropped connection, a 500, malformed JSON, data that is not a list, and
    // lists with one bad member, such as text debt, a bool id, an object name, an array phone or a
    // non-object entry.
    const ScriptedReply failures[] = {
        ScriptedReply::drop(),
        ScriptedReply::json({{"message", "down"}}, 500),
        ScriptedReply::malformedJson(),
        ScriptedReply::json({{"data", "nope"}}),
        ScriptedReply::json({{"data", {{{"id", "1"}, {"name", "Half"}},
                                       {{"id", "2"}, {"debt_balance", "bad"}}}}}),
        // A member of a type no customer has: the whole list is refused, not half of it.
        ScriptedReply::json({{"data", {{{"id", "1"}, {"name", "Half"}}, {{"id", true}}}}}),
        ScriptedReply::json({{"data", {{{"id", "1"}, {"name", "Half"}},
                                       {{"id", "3"}, {"name", {{"first", "A"}}}}}}}),
        ScriptedReply::json({{"data", {{{"id", "1"}, {"name", "Half"}},
                                       {{"id", "3"}, {"phone", json::array({1})}}}}}),
        ScriptedReply::json({{"data", {{{"id", "1"}, {"name", "Half"}}, "not an object"}}}),
    };
    for (const ScriptedReply& reply : failures) {
        server.on("GET", "/api/v1/customers", reply);
        // A failed pull neither throws nor changes a single row.
        EXPECT_NO_THROW(await(repository.pull()));
        EXPECT_EQ(testkit::scalar(*db, "SELECT group_concat(id || ':' || name || ':' || "
                                       "debt_balance, ',') FROM customers"),
                  before)
            << reply.body;
    }
}

TEST_F(CustomerRepositoryTest, PullSkipsAndCountsEntriesWithoutAnId) {
    // Entries with no id or a null id are skipped and counted rather than failing the pull: stored
    // 1, skipped 2.
    server.on("GET", "/api/v1/customers",
              ScriptedReply::json({{"data", {{{"name", "No id"}},
                                             {{"id", nullptr}, {"name", "Null id"}},
                                             {{"id", 7}, {"name", "Kept"}}}}}));
    const auto result = await(repository.pull());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->stored, 1);
    EXPECT_EQ(result->skipped, 2);
    EXPECT_EQ(testkit::scalar(*db, "SELECT group_concat(id || ':' || name) FROM customers"),
              "7:Kept");
}

// The server's figure does not yet hold what the till has not pushed: a download must not take
// the till's own credit sales and repayments off the debt while they wait in the outbox.
class UnsentDebtTest : public CustomerRepositoryTest {
protected:
    // c1 owes the given figure on the server and c2 owes nothing.
    void serverSays(double debt) {
        server.on("GET", "/api/v1/customers",
                  ScriptedReply::json({{"data", {{{"id", "c1"}, {"name", "Aziz"},
                                                  {"debt_balance", debt}},
                                                 {{"id", "c2"}, {"name", "Other"},
                                                  {"debt_balance", 0}}}}}));
    }

    // A sale (or refund) committed through the real repository, so its outbox payload is
    // exactly what the till writes.
    void sell(const QString& type, std::optional<QString> customer, double credit, double cash) {
        // Builds a one-line sale whose total is credit plus cash. A payment row is added only for
        // a positive amount, so credit 0 and cash 9000 gives a single cash payment.
        Sale sale;
        sale.id = QStringLiteral("s-%1").arg(++sold);
        sale.branchId = QStringLiteral("b1");
        sale.terminalId = QStringLiteral("t1");
        sale.cashierId = QStringLiteral("u1");
        sale.customerId = std::move(customer);
        sale.type = type;
        sale.soldAt = env.clock->utcIsoNow();
        sale.total = credit + cash;
        SaleItem item;
        item.id = sale.id + QStringLiteral("-l");
        item.saleId = sale.id;
        item.productId = QStringLiteral("p1");
        item.name = QStringLiteral("Non");
        item.quantity = 1;
        item.unitPrice = sale.total;
        item.lineTotal = sale.total;
        sale.items.push_back(item);
        for (const auto& [method, amount] : {std::pair{"credit", credit}, std::pair{"cash", cash}}) {
            if (amount > 0) {
                SalePayment payment;
                payment.id = sale.id + QLatin1Char('-') + QLatin1String(method);
                payment.saleId = sale.id;
                payment.method = QLatin1String(method);
                payment.amount = amount;
                sale.payments.push_back(payment);
            }
        }
        // Committing through SaleRepository writes the outbox event that the next pull must
        // account for.
        await(sales.commitSale(sale));
    }

    double debtOf(const QString& id) { return await(repository.byId(id))->debtBalance; }

    // Marks every queued event acked, as if the server had taken them all.
    void acknowledgeEverything() { testkit::exec(*db, "UPDATE sync_queue SET status = 'acked'"); }

    // Shares the fixture's database and clock, so its events land in the same outbox the
    // repository reads.
    SaleRepository sales{db, env.clock};
    int sold = 0;
};

TEST_F(UnsentDebtTest, ADownloadKeepsUnsentCreditSalesAndRepaymentsUntilAcknowledged) {
    seed("c1", "Aziz", "", "", "b1", 10000);
    seed("c2", "Other", "", "", "b1", 0);
    sell(QStringLiteral("sale"), QStringLiteral("c1"), 30000, 5000);  // credit part 30 000
    sell(QStringLiteral("sale"), QStringLiteral("c2"), 7000, 0);      // another customer's
    sell(QStringLiteral("sale"), QStringLiteral("c1"), 0, 9000);      // cash only: no debt
    sell(QStringLiteral("refund"), QStringLiteral("c1"), 0, 2000);    // paid out in cash
    await(repository.repay(QStringLiteral("b1"), QStringLiteral("c1"), QStringLiteral("cash"), 4000));

    // The server has none of it yet.
    serverSays(10000);
    await(repository.pull());
    // 10000 from the server plus the 30000 unsent credit part minus the 4000 unsent repayment
    // gives 36000. The cash part, the cash-only sale and the cash refund add nothing. c2 gets its
    // own 7000 credit on top of the server's 0.
    EXPECT_DOUBLE_EQ(debtOf("c1"), 10000 + 30000 - 4000);
    EXPECT_DOUBLE_EQ(debtOf("c2"), 7000);

    // Once the server has the events, its own figure holds them and is taken as it is.
    acknowledgeEverything();
    serverSays(36000);
    await(repository.pull());
    EXPECT_DOUBLE_EQ(debtOf("c1"), 36000);
    EXPECT_DOUBLE_EQ(debtOf("c2"), 0);
}

TEST_F(UnsentDebtTest, UnsentRepaymentsNeverTakeTheDebtBelowZero) {
    seed("c1", "Aziz", "", "", "b1", 3000);
    // Repaid 5 000 of 3 000 (the screen caps it; the event keeps what was asked), then a new
    // credit sale: the same order and arithmetic as on the till.
    await(repository.repay(QStringLiteral("b1"), QStringLiteral("c1"), QStringLiteral("cash"), 5000));
    sell(QStringLiteral("sale"), QStringLiteral("c1"), 2000, 0);
    serverSays(3000);
    await(repository.pull());
    EXPECT_DOUBLE_EQ(debtOf("c1"), 2000);
}

}  // namespace
}  // namespace savdix
