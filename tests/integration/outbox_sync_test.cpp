// The till's outbox, customers and shifts against the bundled back-office server on loopback.
#include "core/auth/auth_repository.h"
#include "core/customers/customer_repository.h"
#include "core/db/app_database.h"
#include "core/net/api_client.h"
#include "core/net/connectivity_service.h"
#include "core/net/network_manager_factory.h"
#include "core/shift/shift_repository.h"
#include "core/sync/sync_engine.h"
#include "testkit/await.h"
#include "testkit/db_rows.h"
#include "testkit/test_environment.h"

#include "back_office_server.h"
#include "demo_seeder.h"

#include <QUuid>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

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

std::string uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

// A sale or refund as the till stores it: its row, its payments and its "sale" outbox event in
// one transaction.
struct TillSale {
    std::string id = uuid();
    std::string type = "sale";
    std::string productId;
    double quantity = 1;
    double unitPrice = 0;
    std::vector<std::pair<std::string, double>> payments;
    std::optional<std::string> customerId;
    std::optional<std::string> refundOf;

    double total() const { return quantity * unitPrice; }
};

class OutboxSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        backoffice::ServerOptions options;
        options.port = 0;
        options.hashStrength = backoffice::HashStrength::Minimum;
        options.faultSeed = 11;
        server = std::make_unique<backoffice::BackOfficeServer>(options);
        backoffice::SeedOptions seed;
        seed.password = "integratsiya-1";
        seed.pin = "1357";
        backoffice::seedDemo(server->database(), server->hasher(), server->clock(), seed);
        server->start();

        env.store->put(QString::fromLatin1(ApiClient::baseUrlKey),
                       QString::fromStdString(server->baseUrl()));
        env.store->put(QString::fromLatin1(ApiClient::baseUrlMigratedKey), QStringLiteral("1"));
        api = std::make_shared<ApiClient>(env.store, makeDirectNetworkManager());
        AuthRepository auth(api);
        await(auth.login(QStringLiteral("K001"), QStringLiteral("integratsiya-1")));
        const json me = await(auth.me());
        branchId = QString::fromStdString(me.at("branch_id").get<std::string>());
        terminalId = QString::fromStdString(
            await(auth.terminals(branchId)).at(0).at("id").get<std::string>());

        db = std::make_shared<AppDatabase>(env.dir.file(QString::fromLatin1(AppDatabase::fileName)));
        connectivity = std::make_shared<ConnectivityService>(nullptr);
        engine = std::make_shared<SyncEngine>(api, nullptr, connectivity, db, terminalId, env.clock);
        customers = std::make_shared<CustomerRepository>(api, db, env.clock);
        shifts = std::make_shared<ShiftRepository>(api, db, env.clock);
    }

    // A tracked product of the server's catalog.
    std::string someProduct() {
        const json page = await(api->httpClient().get(
            QStringLiteral("/products"), {{QStringLiteral("per_page"), QStringLiteral("20")}}));
        return page.at("data").at(0).at("id").get<std::string>();
    }

    void record(const TillSale& sale, const std::optional<QString>& shiftId) {
        const qint64 sequence = await(db->nextSequence());
        const std::string now = env.clock->utcIsoNow().toStdString();
        json items = json::array({json{{"id", uuid()}, {"sale_id", sale.id},
                                       {"product_id", sale.productId}, {"name", "Mahsulot"},
                                       {"barcode", nullptr}, {"mxik", nullptr},
                                       {"quantity", sale.quantity}, {"unit_price", sale.unitPrice},
                                       {"cost_price", 0.0}, {"discount", 0.0}, {"vat_rate", 12.0},
                                       {"vat_amount", sale.total() * 12 / 112},
                                       {"line_total", sale.total()}, {"mark_code", nullptr}}});
        json payments = json::array();
        for (const auto& [method, amount] : sale.payments) {
            payments.push_back({{"id", uuid()}, {"sale_id", sale.id}, {"method", method},
                                {"amount", amount}, {"tendered", nullptr}, {"change", 0.0},
                                {"reference", nullptr}, {"provider", nullptr}});
        }
        const auto text = [](const std::optional<std::string>& v) {
            return v ? json(*v) : json(nullptr);
        };
        const json payload{
            {"id", sale.id}, {"branch_id", branchId.toStdString()},
            {"terminal_id", terminalId.toStdString()},
            {"shift_id", shiftId ? json(shiftId->toStdString()) : json(nullptr)},
            {"cashier_id", "u"}, {"customer_id", text(sale.customerId)},
            {"receipt_number", nullptr}, {"type", sale.type}, {"refund_of", text(sale.refundOf)},
            {"subtotal", sale.total()}, {"discount_total", 0.0},
            {"vat_total", sale.total() * 12 / 112}, {"total", sale.total()},
            {"status", "completed"}, {"sync_status", "local"}, {"fiscal_status", "pending"},
            {"sold_at", now}, {"items", items}, {"payments", payments}};
        const std::optional<std::string> shift =
            shiftId ? std::optional<std::string>(shiftId->toStdString()) : std::nullopt;
        auto job = [sale, payload, payments, sequence, now, shift,
                    branch = branchId.toStdString(),
                    terminal = terminalId.toStdString()](SQLite::Database& connection) {
            SQLite::Transaction transaction(connection);
            SQLite::Statement row(connection,
                                  "INSERT INTO sales (id, branch_id, terminal_id, shift_id, "
                                  "cashier_id, customer_id, type, refund_of, total, sold_at) "
                                  "VALUES (?, ?, ?, ?, 'u', ?, ?, ?, ?, ?)");
            row.bind(1, sale.id);
            row.bind(2, branch);
            row.bind(3, terminal);
            shift ? row.bind(4, *shift) : row.bind(4);
            sale.customerId ? row.bind(5, *sale.customerId) : row.bind(5);
            row.bind(6, sale.type);
            sale.refundOf ? row.bind(7, *sale.refundOf) : row.bind(7);
            row.bind(8, sale.total());
            row.bind(9, now);
            row.exec();
            SQLite::Statement pay(connection,
                                  "INSERT INTO payments (id, sale_id, method, amount) "
                                  "VALUES (?, ?, ?, ?)");
            for (const json& p : payments) {
                pay.bind(1, p["id"].get<std::string>());
                pay.bind(2, sale.id);
                pay.bind(3, p["method"].get<std::string>());
                pay.bind(4, p["amount"].get<double>());
                pay.exec();
                pay.reset();
            }
            SQLite::Statement event(connection,
                                    "INSERT INTO sync_queue (event_uid, sequence, entity_type, "
                                    "entity_id, operation, payload, created_at) "
                                    "VALUES (?, ?, 'sale', ?, 'create', ?, ?)");
            event.bind(1, uuid());
            event.bind(2, static_cast<int64_t>(sequence));
            event.bind(3, sale.id);
            event.bind(4, payload.dump());
            event.bind(5, now);
            event.exec();
            transaction.commit();
        };
        await(db->run(job));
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
};

TEST_F(OutboxSyncTest, SalesARefundACustomerAndARepaymentReachTheServer) {
    const Shift shift = await(shifts->open(branchId, terminalId, 50000));
    const std::string product = someProduct();

    TillSale first{.productId = product, .unitPrice = 10000, .payments = {{"cash", 10000}}};
    TillSale second{.productId = product, .unitPrice = 10000, .payments = {{"cash", 10000}}};
    record(first, shift.id);
    record(second, shift.id);
    record(TillSale{.type = "refund", .productId = product, .quantity = 0.3,
                    .unitPrice = 10000, .payments = {{"cash", 3000}}, .refundOf = first.id},
           shift.id);
    const Customer customer = await(customers->add(branchId, "Integratsiya Mijoz",
                                                   QStringLiteral("+998901234567")));
    TillSale onCredit{.productId = product, .unitPrice = 30000,
                      .payments = {{"card", 10000}, {"credit", 20000}},
                      .customerId = customer.id.toStdString()};
    record(onCredit, shift.id);
    await(customers->bumpLocalDebt(customer.id, 20000));
    const Customer repaid = await(customers->repay(branchId, customer.id, "cash", 5000));
    EXPECT_DOUBLE_EQ(repaid.debtBalance, 15000);

    std::vector<int> statuses;
    QObject::connect(engine.get(), &SyncEngine::status, engine.get(),
                     [&](SyncStatus s) { statuses.push_back(s.pending); });
    await(engine->flush());

    EXPECT_EQ(statuses, std::vector<int>{0});
    EXPECT_EQ(testkit::scalar(*db, "SELECT COUNT(*) FROM sync_queue WHERE status != 'acked'"), "0");
    EXPECT_EQ(testkit::scalar(*db, "SELECT COUNT(*) FROM sales WHERE sync_status != 'synced'"), "0");
    EXPECT_EQ(serverScalar("SELECT COUNT(*) FROM sync_events WHERE terminal_id = ?",
                           terminalId.toStdString()),
              "6");
    EXPECT_EQ(serverScalar("SELECT name FROM customers WHERE id = ?", customer.id.toStdString()),
              "Integratsiya Mijoz");
    EXPECT_EQ(std::stod(serverScalar("SELECT debt_balance FROM customers WHERE id = ?",
                                     customer.id.toStdString())),
              15000);
    EXPECT_EQ(serverScalar("SELECT COUNT(*) FROM customer_payments WHERE customer_id = ?",
                           customer.id.toStdString()),
              "1");

    // The X report from the till's own rows agrees with the server's live summary.
    const auto current = await(shifts->current());
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(current->first.id, shift.id);
    const ShiftSummary local = await(shifts->localSummary(shift.id, shift.openingCash));
    const ShiftSummary& remote = current->second;
    EXPECT_EQ(local.salesCount, 3);
    EXPECT_EQ(local.salesCount, remote.salesCount);
    EXPECT_DOUBLE_EQ(local.totalSales, remote.totalSales);
    EXPECT_EQ(local.refundCount, remote.refundCount);
    EXPECT_DOUBLE_EQ(local.refundTotal, remote.refundTotal);
    EXPECT_DOUBLE_EQ(local.cashSales, remote.cashSales);
    EXPECT_DOUBLE_EQ(local.expectedCash, remote.expectedCash);
    EXPECT_EQ(local.byPayment, remote.byPayment);

    const ShiftSummary closed = await(shifts->close(shift.id, local.expectedCash));
    EXPECT_DOUBLE_EQ(closed.expectedCash, local.expectedCash);
    EXPECT_FALSE(await(shifts->current()).has_value());
}

// Half the pushes fail and some answers are lost after the server applied the batch: every
// event still ends acknowledged, applied exactly once on the server, and no row is lost.
TEST_F(OutboxSyncTest, AFlakyServerGetsEveryEventExactlyOnce) {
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
    server->faults().set("/sync/push", rule);

    int passes = 0;
    while (testkit::scalar(*db, "SELECT COUNT(*) FROM sync_queue WHERE status != 'acked'") != "0" &&
           passes < 300) {
        ++passes;
        await(engine->retryNow(), std::chrono::seconds(60));
    }
    server->faults().clearAll();

    EXPECT_GT(passes, 1);
    EXPECT_EQ(testkit::scalar(*db, "SELECT COUNT(*) FROM sync_queue"), std::to_string(backlog));
    EXPECT_EQ(testkit::scalar(*db, "SELECT COUNT(*) FROM sync_queue WHERE status = 'acked'"),
              std::to_string(backlog));
    EXPECT_EQ(testkit::scalar(*db, "SELECT COUNT(*) FROM customers"), std::to_string(backlog));
    EXPECT_NE(testkit::scalar(*db, "SELECT MAX(attempts) FROM sync_queue"), "0");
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
        onServer += serverScalar("SELECT COUNT(*) FROM customers WHERE id = ?", id) == "1";
    }
    EXPECT_EQ(onServer, ids.size());
}

}  // namespace
}  // namespace savdix
