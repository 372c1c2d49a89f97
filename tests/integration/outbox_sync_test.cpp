// The till's outbox, customers and shifts against the bundled back-office server on loopback.
#include "core/auth/auth_repository.h"
#include "core/catalog/catalog_sync.h"
#include "core/catalog/product_repository.h"
#include "core/customers/customer_repository.h"
#include "core/db/app_database.h"
#include "core/net/api_client.h"
#include "core/net/connectivity_service.h"
#include "core/net/network_manager_factory.h"
#include "core/pos/cart_controller.h"
#include "core/pos/sale_repository.h"
#include "core/shift/shift_repository.h"
#include "core/sync/sync_engine.h"
#include "testkit/await.h"
#include "testkit/db_rows.h"
#include "testkit/test_environment.h"

#include "back_office_server.h"
#include "demo_seeder.h"

#include <QUuid>

#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// Rows are written with designated initializers that leave members to their defaults, which
// GCC 12 reports as missing.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace savdix {
namespace {

using json = nlohmann::ordered_json;
using testkit::await;

// Each test starts a fresh back-office server on a free port, seeded with demo data and a
// cashier's password and PIN. It then signs a till in to it as K001. The till has its own database
// file, sync engine, customer, shift and sale repositories, and a cart, all sharing the
// environment's clock.
class OutboxSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        backoffice::ServerOptions options;
        // Port 0 asks the system for any free port, so tests never collide on a fixed one. The
        // till learns the address from server->baseUrl() after start().
        options.port = 0;
        options.hashStrength = backoffice::HashStrength::Minimum;
        options.faultSeed = 11;
        server = std::make_unique<backoffice::BackOfficeServer>(options);
        backoffice::SeedOptions seed;
        seed.password = "integratsiya-1";
        seed.pin = "1357";
        backoffice::seedDemo(server->database(), server->hasher(), server->clock(), seed);
        server->start();

        // The ApiClient is built from env.store, so the server's address and the migrated flag are
        // written to the store before the client is made.
        env.store->put(QString::fromLatin1(ApiClient::baseUrlKey),
                       QString::fromStdString(server->baseUrl()));
        env.store->put(QString::fromLatin1(ApiClient::baseUrlMigratedKey), QStringLiteral("1"));
        api = std::make_shared<ApiClient>(env.store, makeDirectNetworkManager());
        AuthRepository auth(api);
        // Signs in with the seeded password. The user's branch and id then come from auth.me().
        await(auth.login(QStringLiteral("K001"), QStringLiteral("integratsiya-1")));
        const json me = await(auth.me());
        // at() throws if the answer lacks branch_id or id, which fails SetUp instead of running
        // the tests with empty ids.
        branchId = QString::fromStdString(me.at("branch_id").get<std::string>());
        cashier = PosSession{.userId = QString::fromStdString(me.at("id").get<std::string>()),
                             .userName = QStringLiteral("Kassir"),
                             .loginCode = QStringLiteral("K001"),
                             .branchId = branchId};
        // The branch's first terminal becomes this till's terminal.
        terminalId = QString::fromStdString(
            await(auth.terminals(branchId)).at(0).at("id").get<std::string>());

        db = std::make_shared<AppDatabase>(env.dir.file(QString::fromLatin1(AppDatabase::fileName)));
        connectivity = std::make_shared<ConnectivityService>(nullptr);
        // The engine pushes under terminalId, so the terminal has to be known before the engine is
        // built. The server checks below filter sync_events by this same id.
        engine = std::make_shared<SyncEngine>(api, nullptr, connectivity, db, terminalId, env.clock);
        customers = std::make_shared<CustomerRepository>(api, db, env.clock);
        shifts = std::make_shared<ShiftRepository>(api, db, env.clock);
        // The designated initializer above leaves terminalId at its default, so it is set here
        // once the terminal is known.
        cashier.terminalId = terminalId;
        sales = std::make_shared<SaleRepository>(db, env.clock);
        cart = std::make_shared<CartController>(sales, env.clock);
    }

    // A tracked product of the server's catalog, downloaded as the till downloads it, with stock
    // for the sales below.
    Product someProduct() {
        // Pulls the whole catalog into the till's database. It picks the first product that is
        // sold by piece, has a positive price, tracks stock and has at least ten in stock, which
        // covers the seven units the sale test takes off. If none fits, it records a failure and
        // returns a default Product.
        CatalogSync catalog(api, db, env.clock, [] { return QStringLiteral("uz"); });
        await(catalog.pull());
        ProductRepository products(db, env.clock);
        for (const Product& product : await(products.all())) {
            if (!product.isWeighted && product.sellingPrice > 0 && product.trackStock &&
                product.stock >= 10) {
                return product;
            }
        }
        ADD_FAILURE() << "the demo catalog has no product to sell";
        return {};
    }

    // Rings the product up and pays, as the cashier screen does.
    Sale sell(const Product& product, double quantity, std::vector<PaymentEntry> payments,
              const QString& shiftId, std::optional<QString> customerId = std::nullopt) {
        // A false addProduct is recorded but checkout still runs. A failed checkout records its
        // failure text and returns an empty Sale, so callers always get a value.
        EXPECT_TRUE(cart->addProduct(product, quantity));
        const Outcome<Sale> sold =
            await(cart->checkout(cashier, std::move(payments), std::move(customerId), shiftId));
        EXPECT_TRUE(sold.ok()) << sold.failure().text.toStdString();
        return sold.ok() ? sold.value() : Sale{};
    }

    std::string serverScalar(const std::string& sql, const std::string& parameter = {}) {
        return server->database().use([&](SQLite::Database& connection) {
            SQLite::Statement query(connection, sql);
            if (!parameter.empty()) {
                query.bind(1, parameter);
            }
            return query.executeStep() ? testkit::cellText(query.getColumn(0))
                                       : std::string("<none>");
        });
    }

    // env is declared first, so it is destroyed last, after every repository built from its store,
    // directory and clock.
    testkit::TestEnvironment env;
    std::unique_ptr<backoffice::BackOfficeServer> server;
    std::shared_ptr<ApiClient> api;
    QString branchId;
    QString terminalId;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<ConnectivityService> connectivity;
    std::shared_ptr<SyncEngine> engine;
    std::shared_ptr<CustomerRepository> customers;
    std::shared_ptr<ShiftRepository> shifts;
    std::shared_ptr<SaleRepository> sales;
    std::shared_ptr<CartController> cart;
    PosSession cashier;
};

TEST_F(OutboxSyncTest, SalesARefundACustomerAndARepaymentReachTheServer) {
    // Every sale, the refund, and the summaries and close below belong to this shift, which opens
    // with 50000 in cash.
    const Shift shift = await(shifts->open(branchId, terminalId, 50000));
    const Product product = someProduct();
    const double price = product.sellingPrice;

    // The first sale pays exactly 3 × price in cash. The second tenders 5000 more than its price,
    // so change is given.
    const Sale first = sell(product, 3, {{.method = "cash", .amount = 3 * price}}, shift.id);
    sell(product, 1, {{.method = "cash", .amount = price, .tendered = price + 5000}}, shift.id);
    // One of the first sale's three comes back, paid out in cash.
    const auto firstItems = await(sales->saleItems(first.id)).records;
    // The first sale rang up one product, so it has one item line. The refund needs that line and
    // the stored row found through recentSales.
    ASSERT_EQ(firstItems.size(), 1u);
    std::optional<StoredSale> firstRow;
    for (const auto& stored : await(sales->recentSales(branchId, std::nullopt)).records) {
        if (stored.id() == first.id) {
            firstRow = stored;
        }
    }
    ASSERT_TRUE(firstRow.has_value());
    ASSERT_TRUE(await(sales->refund(branchId, cashier.loginCode, cashier.userId, *firstRow,
                                    {RefundLine{.item = firstItems[0], .quantity = 1}}, shift.id,
                                    terminalId)));

    const Customer customer = await(customers->add(branchId, "Integratsiya Mijoz",
                                                   QStringLiteral("+998901234567")));
    // The four units are paid half on card and half on credit to the new customer. With a price of
    // 10000, that is 20000 on card, and 20000 becomes the customer's debt.
    const double onCard = 2 * price;
    const double onCredit = 2 * price;
    sell(product, 4, {{.method = "card", .amount = onCard}, {.method = "credit", .amount = onCredit}},
         shift.id, customer.id);
    // Repaying half the credit in cash leaves onCredit / 2. With a price of 10000, the debt of
    // 20000 less 10000 repaid leaves 10000.
    const Customer repaid = await(customers->repay(branchId, customer.id, "cash", onCredit / 2));
    EXPECT_DOUBLE_EQ(repaid.debtBalance, onCredit / 2);

    std::vector<int> statuses;
    // Records the pending count of each status the engine emits. The flush must emit exactly one,
    // with nothing pending.
    QObject::connect(engine.get(), &SyncEngine::status, engine.get(),
                     [&](SyncStatus s) { statuses.push_back(s.pending); });
    await(engine->flush());

    EXPECT_EQ(statuses, std::vector<int>{0});
    EXPECT_EQ(testkit::scalar(*db, "SELECT COUNT(*) FROM sync_queue WHERE status != 'acked'"), "0");
    EXPECT_EQ(testkit::scalar(*db, "SELECT COUNT(*) FROM sales WHERE sync_status != 'synced'"), "0");
    // Six events from this terminal, one for each change above: two sales, the refund, the new
    // customer, the credit sale and the repayment.
    EXPECT_EQ(serverScalar("SELECT COUNT(*) FROM sync_events WHERE terminal_id = ?",
                           terminalId.toStdString()),
              "6");
    // Three, one and four sold, one returned: both ends took the same seven off the stock.
    const double left = product.stock - 7;
    EXPECT_DOUBLE_EQ(std::stod(testkit::scalar(*db, "SELECT stock FROM products WHERE id = '" +
                                                        product.id.toStdString() + "'")),
                     left);
    EXPECT_DOUBLE_EQ(
        std::stod(serverScalar("SELECT stock FROM products WHERE id = ?", product.id.toStdString())),
        left);
    EXPECT_EQ(serverScalar("SELECT name FROM customers WHERE id = ?", customer.id.toStdString()),
              "Integratsiya Mijoz");
    // The server's debt must equal the till's, so the credit sale and the repayment both arrived
    // and were applied once.
    EXPECT_EQ(std::stod(serverScalar("SELECT debt_balance FROM customers WHERE id = ?",
                                     customer.id.toStdString())),
              onCredit / 2);
    EXPECT_EQ(serverScalar("SELECT COUNT(*) FROM customer_payments WHERE customer_id = ?",
                           customer.id.toStdString()),
              "1");

    // The X report from the till's own rows agrees with the server's live summary.
    const auto current = await(shifts->current());
    // current() pairs the open shift with the server's live summary. The local summary is computed
    // from the till's rows with the same opening cash.
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(current->first.id, shift.id);
    const ShiftSummary local = await(shifts->localSummary(shift.id, shift.openingCash));
    const ShiftSummary& remote = current->second;
    // The two cash sales and the credit sale make three. The refund is counted in refundCount and
    // does not lower salesCount.
    EXPECT_EQ(local.salesCount, 3);
    EXPECT_EQ(local.salesCount, remote.salesCount);
    EXPECT_DOUBLE_EQ(local.totalSales, remote.totalSales);
    EXPECT_EQ(local.refundCount, remote.refundCount);
    EXPECT_DOUBLE_EQ(local.refundTotal, remote.refundTotal);
    EXPECT_DOUBLE_EQ(local.cashSales, remote.cashSales);
    EXPECT_DOUBLE_EQ(local.expectedCash, remote.expectedCash);
    EXPECT_EQ(local.byPayment, remote.byPayment);

    // Closing with exactly the expected cash must give back that figure, and afterwards no shift
    // is open.
    const ShiftSummary closed = await(shifts->close(shift.id, local.expectedCash));
    EXPECT_DOUBLE_EQ(closed.expectedCash, local.expectedCash);
    EXPECT_FALSE(await(shifts->current()).has_value());
}

// Half the pushes fail and some answers are lost after the server applied the batch: every
// event still ends acknowledged, applied exactly once on the server, and no row is lost.
TEST_F(OutboxSyncTest, AFlakyServerGetsEveryEventExactlyOnce) {
    // Each added customer queues one customer event, and ids keeps every id to look up on the
    // server later.
    constexpr int backlog = 1000;
    std::set<std::string> ids;
    for (int i = 0; i < backlog; ++i) {
        const Customer c = await(customers->add(branchId, QStringLiteral("Mijoz %1").arg(i),
                                                std::nullopt));
        ids.insert(c.id.toStdString());
    }
    backoffice::FaultRule rule;
    rule.failRate = 0.5;
    rule.failStatus = 503;
    rule.dropRate = 0.2;
    // The rule is set only on the push path, so half the pushes fail with 503 and a fifth lose
    // their answer.
    server->faults().set("/sync/push", rule);

    int passes = 0;
    // Retries until every row is acknowledged. The cap of 300 passes makes a stuck queue end the
    // loop and fail the checks below instead of hanging, and each pass may wait up to 60 seconds.
    while (testkit::scalar(*db, "SELECT COUNT(*) FROM sync_queue WHERE status != 'acked'") != "0" &&
           passes < 300) {
        ++passes;
        await(engine->retryNow(), std::chrono::seconds(60));
    }
    server->faults().clearAll();

    // More than one pass and a nonzero MAX(attempts) show that the faults really forced rows to be
    // sent again.
    EXPECT_GT(passes, 1);
    EXPECT_EQ(testkit::scalar(*db, "SELECT COUNT(*) FROM sync_queue"), std::to_string(backlog));
    EXPECT_EQ(testkit::scalar(*db, "SELECT COUNT(*) FROM sync_queue WHERE status = 'acked'"),
              std::to_string(backlog));
    EXPECT_EQ(testkit::scalar(*db, "SELECT COUNT(*) FROM customers"), std::to_string(backlog));
    EXPECT_NE(testkit::scalar(*db, "SELECT MAX(attempts) FROM sync_queue"), "0");
    // A thousand events with a thousand distinct entity ids means no customer was applied twice,
    // even when an answer was dropped after the server applied the batch.
    EXPECT_EQ(serverScalar("SELECT COUNT(*) FROM sync_events WHERE entity_type = 'customer' "
                           "AND terminal_id = ?",
                           terminalId.toStdString()),
              std::to_string(backlog));
    EXPECT_EQ(serverScalar("SELECT COUNT(DISTINCT entity_id) FROM sync_events WHERE "
                           "entity_type = 'customer' AND terminal_id = ?",
                           terminalId.toStdString()),
              std::to_string(backlog));
    std::size_t onServer = 0;
    for (const std::string& id : ids) {
        // Adds 1 for each id whose count reads "1", so an id that is missing or stored twice
        // leaves the total short.
        onServer += serverScalar("SELECT COUNT(*) FROM customers WHERE id = ?", id) == "1";
    }
    EXPECT_EQ(onServer, ids.size());
}

}  // namespace
}  // namespace savdix
