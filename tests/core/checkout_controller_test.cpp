/*
 * Exercises the checkout controller's confirm from a filled cart to the pushed sync event, using
 * the real providers and database. A loopback server acknowledges pushes, and settable auth and
 * shift objects let each test choose who is signed in and whether a shift is open. The constructor
 * seeds one product and one indebted customer that match what ringUp puts in the cart. Refused or
 * signed-out confirmations must leave the cart, the sales table and the server untouched. A credit
 * sale must raise the debt once, lower stock, refresh the sale and debt lists and be pushed, while
 * a cash sale must leave the customer alone.
 */
#include "core/auth/auth_providers.h"
#include "core/customers/customer_providers.h"
#include "core/i18n/app_strings.h"
#include "core/net/api_client.h"
#include "core/pos/pos_providers.h"
#include "core/providers/app_providers.h"
#include "core/shift/shift_providers.h"
#include "core/sync/sync_providers.h"
#include "settable_state.h"
#include "testkit/await.h"
#include "testkit/scripted_server.h"
#include "testkit/test_environment.h"

#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

namespace savdix {
namespace {

using json = nlohmann::ordered_json;
using testkit::await;
using testkit::ScriptedReply;
using testkit::settled;
using testkit::waitUntil;

// The payment sheet's confirmation from the cart to the pushed event, through the real
// providers, database and a loopback server.
class CheckoutControllerTest : public ::testing::Test {
protected:
    CheckoutControllerTest() {
        // Sends the API client to the loopback server's /api/v1 prefix, so every request the
        // providers make is recorded by it.
        env.store->put(QString::fromLatin1(ApiClient::baseUrlKey), server.url("/api/v1"));
        env.store->put(QString::fromLatin1(ApiClient::baseUrlMigratedKey), QStringLiteral("1"));
        // Marks each event in a push body as applied and echoes its event_uid, so one request can
        // acknowledge every queued event and the outbox drains in a single pass.
        server.onRequest("POST", "/api/v1/sync/push", [](const testkit::RecordedRequest& request) {
            const json body = request.json();
            json results = json::array();
            for (const auto& event : body.at("events")) {
                results.push_back({{"event_uid", event.at("event_uid")}, {"status", "applied"}});
            }
            return ScriptedReply::json({{"results", results}});
        });
        // Both overrides share the fixture's settable objects, so a test changes sign-in or shift
        // by calling them directly.
        container->overrideWith(authProvider, auth);
        container->overrideWith(shiftProvider, shift);
        // Same price, stock and VAT as the Product built in ringUp, so stock after a sale can be
        // read back: 50 minus 3 sold gives 47.
        exec("INSERT INTO products (id, name, selling_price, stock, track_stock, vat_rate) "
             "VALUES ('p', 'Non', 10000, 50, 1, 12)");
        // Starts at 5000 debt in branch b-1, the branch every test signs in to, so a 20000 credit
        // part leaves 25000.
        exec("INSERT INTO customers (id, name, branch_id, debt_balance) "
             "VALUES ('cust-1', 'Anvar', 'b-1', 5000)");
    }

    // Blocks until the statement has run on the database provider's connection.
    void exec(const std::string& sql) {
        await(container->read(dbProvider)->run(
            [sql](SQLite::Database& connection) { connection.exec(sql); }));
    }

    // Returns the first column of the first row, or -1 when the query yields no row, so a missing
    // row cannot pass for zero.
    double number(const std::string& sql) {
        return await(container->read(dbProvider)->run([sql](SQLite::Database& connection) {
            SQLite::Statement query(connection, sql);
            return query.executeStep() ? query.getColumn(0).getDouble() : -1.0;
        }));
    }

    void ringUp(double quantity) {
        Product p;
        p.id = QStringLiteral("p");
        p.name = QStringLiteral("Non");
        p.sellingPrice = 10000;
        p.stock = 50;
        p.trackStock = true;
        p.vatRate = 12;
        // ASSERT inside a void helper only ends the helper; the calling test keeps running after a
        // refused add.
        ASSERT_TRUE(container->read(cartProvider)->addProduct(p, quantity));
    }

    Outcome<Sale> confirm(PaymentChoice choice, double amount) {
        // Blocks on the controller's result so each test reads the Outcome synchronously.
        return await(container->read(checkoutProvider)->confirm(std::move(choice), amount));
    }

    testkit::TestEnvironment env;
    testkit::ScriptedServer server;
    // Declared after env and server, so it is built from an environment that already exists.
    std::unique_ptr<ProviderContainer> container = env.makeContainer();
    std::shared_ptr<testkit::SettableAuth> auth = std::make_shared<testkit::SettableAuth>();
    std::shared_ptr<testkit::SettableShift> shift = std::make_shared<testkit::SettableShift>();
};

TEST_F(CheckoutControllerTest, RefusedOrSignedOutConfirmationsRecordNothing) {
    ringUp(3);
    PaymentChoice onCredit;
    onCredit.method = QStringLiteral("credit");
    PaymentChoice over;
    over.method = QStringLiteral("mixed");
    over.rows = {{QStringLiteral("cash"), 40000}, {QStringLiteral("card"), 0}};

    struct Case {
        const char* what;
        bool signedIn;
        PaymentChoice choice;
        Failure::Kind kind;
        QString key;
    };
    // A signed-out confirm fails as ignored with an empty key, while the other two are refused
    // with a key whose text must equal its translation.
    const Case cases[] = {
        {"nobody signed in", false, PaymentChoice{}, Failure::Kind::ignored, {}},
        {"credit without a customer", true, onCredit, Failure::Kind::refused,
         QStringLiteral("select_customer_first")},
        {"mixed over the total", true, over, Failure::Kind::refused, QStringLiteral("over_total")},
    };
    // The first case runs on the line rung up at the start; signed-in cases must ring up again
    // because signing in clears the cart.
    for (const auto& test : cases) {
        if (test.signedIn) {
            auth->signIn(QStringLiteral("u-1"), QStringLiteral("b-1"));
            ringUp(3);  // a sign-in empties the cart
        }
        const Outcome<Sale> outcome = confirm(test.choice, 30000);
        ASSERT_FALSE(outcome.ok()) << test.what;
        EXPECT_EQ(outcome.failure().kind, test.kind) << test.what;
        EXPECT_EQ(outcome.failure().key, test.key) << test.what;
        // Text is compared only where a key is expected, since the ignored case carries none.
        if (!test.key.isEmpty()) {
            EXPECT_EQ(outcome.failure().text, L::t(test.key)) << test.what;
        }
        // Every failure leaves the cart holding exactly the one line it had.
        EXPECT_EQ(container->read(cartProvider)->lines().size(), 1u) << test.what;
    }
    // Checked after all three cases: none of them wrote a sale or reached the server.
    EXPECT_DOUBLE_EQ(number("SELECT COUNT(*) FROM sales"), 0);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CheckoutControllerTest, ACreditSaleIsRecordedWithItsDebtListsRefreshedAndPushed) {
    auth->signIn(QStringLiteral("u-1"), QStringLiteral("b-1"));
    shift->openShift(QStringLiteral("sh-1"));
    ringUp(3);
    // The lists as a screen shows them before the sale.
    EXPECT_TRUE(settled(*container, salesListProvider).records.empty());
    // Reading the lists before the sale gives their providers a state, so the refresh after the
    // sale can be observed; the seeded customer already owes 5000.
    ASSERT_EQ(settled(*container, customersWithDebtProvider).size(), 1u);
    const int dirtyBefore = container->read(customersDirtyProvider)->state();

    PaymentChoice choice;
    choice.method = QStringLiteral("mixed");
    // Cash covers 10000 of the 30000 total and the credit row is left at 0; the second payment
    // comes back as 20000, so the remainder falls to credit.
    choice.rows = {{QStringLiteral("cash"), 10000}, {QStringLiteral("credit"), 0}};
    choice.customerId = QStringLiteral("cust-1");
    const Outcome<Sale> outcome = confirm(choice, 30000);

    ASSERT_TRUE(outcome.ok()) << outcome.failure().text.toStdString();
    const Sale& sale = outcome.value();
    EXPECT_EQ(sale.customerId, QStringLiteral("cust-1"));
    EXPECT_EQ(sale.shiftId, QStringLiteral("sh-1"));
    EXPECT_EQ(sale.cashierId, "u-1");
    ASSERT_EQ(sale.payments.size(), 2u);
    EXPECT_DOUBLE_EQ(sale.payments[1].amount, 20000);
    EXPECT_TRUE(container->read(cartProvider)->lines().empty());

    // Raised once, by the credit part, together with the sale.
    EXPECT_DOUBLE_EQ(number("SELECT debt_balance FROM customers WHERE id = 'cust-1'"), 25000);
    EXPECT_DOUBLE_EQ(number("SELECT stock FROM products WHERE id = 'p'"), 47);
    // The customers-dirty counter rises by exactly one for the single credit part.
    EXPECT_EQ(container->read(customersDirtyProvider)->state(), dirtyBefore + 1);
    const auto listed = settled(*container, salesListProvider).records;
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id(), sale.id);
    const auto owing = settled(*container, customersWithDebtProvider);
    ASSERT_EQ(owing.size(), 1u);
    EXPECT_DOUBLE_EQ(owing[0].debtBalance, 25000);

    // The push was started without being awaited; the engine tells when its pass is over.
    bool pushed = false;
    // Connected before waiting, so a status of zero pending that arrives while the push is in
    // flight is not missed.
    QObject::connect(container->read(syncEngineProvider).get(), &SyncEngine::status,
                     [&pushed](SyncStatus status) { pushed = status.pending == 0; });
    ASSERT_TRUE(waitUntil([&] { return pushed; }));
    // One acked event matches the single push request, whose first event names the sale.
    EXPECT_DOUBLE_EQ(number("SELECT COUNT(*) FROM sync_queue WHERE status = 'acked'"), 1);
    const auto pushes = server.requests("POST", "/api/v1/sync/push");
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].json().at("events").at(0).at("entity_id"), sale.id.toStdString());
}

TEST_F(CheckoutControllerTest, ACashSaleLeavesTheCustomerListsAlone) {
    auth->signIn(QStringLiteral("u-1"), QStringLiteral("b-1"));
    ringUp(1);
    const int dirtyBefore = container->read(customersDirtyProvider)->state();
    PaymentChoice choice;
    choice.customerId = QStringLiteral("cust-1");  // chosen earlier, but nothing is on credit
    // A default choice with 10000 against a 1 × 10000 cart comes back as one payment tendered
    // 10000 with zero change.
    const Outcome<Sale> outcome = confirm(choice, 10000);
    ASSERT_TRUE(outcome.ok());
    // The customer picked earlier is dropped because nothing went on credit, and shiftId is empty
    // because no shift was opened in this test.
    EXPECT_FALSE(outcome.value().customerId.has_value());
    EXPECT_FALSE(outcome.value().shiftId.has_value());
    ASSERT_EQ(outcome.value().payments.size(), 1u);
    EXPECT_EQ(outcome.value().payments[0].tendered, std::optional<double>(10000));
    EXPECT_DOUBLE_EQ(outcome.value().payments[0].change, 0);
    EXPECT_DOUBLE_EQ(number("SELECT debt_balance FROM customers WHERE id = 'cust-1'"), 5000);
    EXPECT_EQ(container->read(customersDirtyProvider)->state(), dirtyBefore);
}

}  // namespace
}  // namespace savdix
