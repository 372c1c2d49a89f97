// The till's outbox against a back office that misbehaves, while sales go on.
//
//   crash_soak [--seconds N] [--seed S]
//
// savdix-backoffice runs in this process on 127.0.0.1 with its fault injection on /sync/push,
// changing every few seconds between: 503s, answers dropped after the push was applied, and
// half-JSON 200s after it was applied; delays past the till's receive time-out; a healthy
// server. Meanwhile the writer of the crash harnesses (workload.h) sells from the downloaded
// catalog in the server's open shift, refunds, adds customers and takes repayments, and the
// SyncEngine pushes after every call as the till does (its back-off runs on a clock moved two
// seconds per call). At the end the faults stop, the outbox is drained, and server and till must
// agree: every event applied exactly once and none left on the till, every sale with its lines
// and payments, the stock of every tracked product, every customer's debt, the shift summary.
#include "crash/workload.h"
#include "testkit/await.h"
#include "testkit/fake_clock.h"
#include "testkit/table_rows.h"

#include "core/auth/auth_repository.h"
#include "core/catalog/catalog_sync.h"
#include "core/net/api_client.h"
#include "core/net/connectivity_service.h"
#include "core/net/network_manager_factory.h"
#include "core/shift/shift_repository.h"
#include "core/sync/sync_engine.h"
#include "platform/store/memory_secure_store.h"

#include "back_office_server.h"
#include "demo_seeder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <SQLiteCpp/Statement.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace savdix;
using testkit::await;
using Steady = std::chrono::steady_clock;
// Passed as the limit to await for the database jobs and long calls, in place of the default that
// the one-argument awaits below use.
constexpr auto noLimit = std::chrono::milliseconds::zero();

using testkit::compareTables;
using testkit::Table;

// Reads a till query into a Table keyed by its first column, passing the optional parameter
// through, so both sides can go to compareTables.
Table tillTable(AppDatabase& db, std::string sql, std::string parameter = {}) {
    return testkit::tillTable(db, std::move(sql), std::move(parameter), noLimit);
}

// Runs a query on the server's own database through its use() accessor and returns the same Table
// shape as tillTable.
Table serverTable(backoffice::BackOfficeServer& server, const std::string& sql,
                  const std::string& parameter = {}) {
    return server.database().use(
        [&](SQLite::Database& connection) { return testkit::readTable(connection, sql, parameter); });
}

// A named fault setting for /sync/push; the name is only counted and printed in the summary.
struct Phase {
    const char* name;
    backoffice::FaultRule rule;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int seconds = 60;
    unsigned seed = 1;
    // An unknown flag or a flag without its value prints usage and exits with 64. A --seconds that
    // atoi cannot read gives 0, and the selling loop then never runs.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::atoi(argv[++i]);
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else {
            std::fprintf(stderr, "usage: crash_soak [--seconds N] [--seed S]\n");
            return 64;
        }
    }

    try {
        backoffice::ServerOptions options;
        // Port 0 leaves the choice of a free port to the system; the till learns it later through
        // baseUrl().
        options.port = 0;
        options.hashStrength = backoffice::HashStrength::Minimum;
        // The server's fault injection draws from the same seed as this program, so --seed repeats
        // a run's choices of phases and faults.
        options.faultSeed = seed;
        backoffice::BackOfficeServer server(options);
        backoffice::SeedOptions seeding;
        seeding.password = "soak-parol-1";
        seeding.pin = "2468";
        // The demo data carries the password and PIN the till logs in with below, and is seeded
        // before the server starts taking requests.
        backoffice::seedDemo(server.database(), server.hasher(), server.clock(), seeding);
        server.start();

        QTemporaryDir folder;
        auto store = std::make_shared<MemorySecureStore>();
        store->put(QString::fromLatin1(ApiClient::baseUrlKey), QString::fromStdString(server.baseUrl()));
        store->put(QString::fromLatin1(ApiClient::baseUrlMigratedKey), QStringLiteral("1"));
        ApiClient::Options apiOptions;
        // Both time-outs are 1.5 s, under the slow phase's 1.8 s delay, so every slow answer ends
        // as a receive time-out on the till.
        apiOptions.timeouts.connect = std::chrono::milliseconds(1500);
        apiOptions.timeouts.receive = std::chrono::milliseconds(1500);
        auto api = std::make_shared<ApiClient>(store, makeDirectNetworkManager(), apiOptions);
        // The fake clock drives catalog sync, the shift and the sync engine's back-off; it moves
        // only when this program advances it.
        auto clock = std::make_shared<testkit::FakeClock>();

        AuthRepository auth(api);
        await(auth.login(QStringLiteral("K001"), QStringLiteral("soak-parol-1")));
        const auto me = await(auth.me());
        crash::TillSession session;
        // Branch and cashier come from the server's answer for the logged-in user; the terminal is
        // the first the branch lists, and at(0) throws when there is none, which ends in the catch
        // below.
        session.branchId = QString::fromStdString(me.at("branch_id").get<std::string>());
        session.cashierId = QString::fromStdString(me.at("id").get<std::string>());
        session.cashierCode = QStringLiteral("K001");
        session.terminalId =
            QString::fromStdString(await(auth.terminals(session.branchId)).at(0).at("id").get<std::string>());

        auto db = std::make_shared<AppDatabase>(QDir(folder.path()).filePath(QString::fromLatin1(AppDatabase::fileName)));
        auto catalogSync = std::make_shared<CatalogSync>(api, db, clock, [] { return QStringLiteral("uz"); });
        // The catalog is pulled before the shift opens, so the workload sells only what the server
        // sent.
        await(catalogSync->pull(), noLimit);
        ShiftRepository shifts(api, db, clock);
        const double openingCash = 100000;
        const Shift shift = await(shifts.open(session.branchId, session.terminalId, openingCash));
        session.shiftId = shift.id;

        // What the till sells: active products with a price, as downloaded.
        auto readCatalog = [](SQLite::Database& connection) {
            std::vector<crash::CatalogProduct> products;
            SQLite::Statement query(connection,
                                    "SELECT id, name, selling_price, stock, is_weighted FROM products "
                                    "WHERE is_active = 1 AND selling_price > 0 ORDER BY id");
            while (query.executeStep()) {
                // Prices are rounded to whole so'm so the checked sums stay exact; a product
                // counts as weighted only when is_weighted is 1.
                products.push_back({query.getColumn(0).getString(), query.getColumn(1).getString(),
                                    std::round(query.getColumn(2).getDouble()),
                                    query.getColumn(3).getDouble(), query.getColumn(4).getInt() == 1});
            }
            return products;
        };
        const auto catalog = await(db->run(std::move(readCatalog)));
        // An empty catalog would leave the workload nothing to sell, so the run fails at once.
        if (catalog.empty()) {
            std::printf("soak: the downloaded catalog has nothing to sell\n");
            return 1;
        }

        auto connectivity = std::make_shared<ConnectivityService>(nullptr);
        auto engine = std::make_shared<SyncEngine>(api, nullptr, connectivity, db, session.terminalId, clock);
        long long calls = 0;
        // The callback only counts acknowledgements: this run checks the till against the server,
        // not against the acknowledged calls.
        crash::Workload till(db, seed, [&calls](const crash::Ack&) { ++calls; }, catalog, session);

        // Five phases inject faults on about half the pushes; the slow one delays every answer by
        // 1.8 s and drops a fifth of them after applying. The last phase injects nothing.
        const std::vector<Phase> phases = [] {
            std::vector<Phase> list;
            backoffice::FaultRule unavailable;
            unavailable.failRate = 0.5;
            unavailable.failStatus = 503;
            list.push_back({"503s", unavailable});
            backoffice::FaultRule dropped;
            dropped.dropRate = 0.5;
            list.push_back({"answers dropped after applying", dropped});
            backoffice::FaultRule malformed;
            malformed.malformedRate = 0.5;
            list.push_back({"half-JSON 200s after applying", malformed});
            backoffice::FaultRule partial;
            partial.partialRate = 0.5;
            list.push_back({"results for only part of a batch", partial});
            backoffice::FaultRule slow;
            slow.delay = std::chrono::milliseconds(1800);
            slow.dropRate = 0.2;
            list.push_back({"delays past the time-out", slow});
            list.push_back({"healthy", backoffice::FaultRule{}});
            return list;
        }();
        std::mt19937 random(seed);
        std::map<std::string, int> phaseCount;
        const auto deadline = Steady::now() + std::chrono::seconds(seconds);
        auto nextPhaseAt = Steady::now();
        // Every 2 to 6 real seconds a phase is drawn at random, possibly the same again, and
        // replaces the rule on /sync/push. Each pass makes one workload call, moves the fake clock
        // 2 s and starts a push without waiting for it.
        while (Steady::now() < deadline) {
            if (Steady::now() >= nextPhaseAt) {
                const Phase& phase = phases[std::uniform_int_distribution<std::size_t>(0, phases.size() - 1)(random)];
                server.faults().set("/sync/push", phase.rule);
                ++phaseCount[phase.name];
                nextPhaseAt = Steady::now() + std::chrono::seconds(std::uniform_int_distribution<int>(2, 6)(random));
            }
            await(till.step(), noLimit);
            clock->advance(std::chrono::seconds(2));
            engine->flushInBackground();
        }

        // The faults stop; the outbox drains.
        server.faults().clearAll();
        // Counts outbox rows not yet acked; this is the drain's stop condition and the leftover
        // count.
        const auto unsent = [&db] {
            auto job = [](SQLite::Database& connection) {
                return connection.execAndGet("SELECT count(*) FROM sync_queue WHERE status != 'acked'").getInt();
            };
            return await(db->run(std::move(job)), noLimit);
        };
        int rounds = 0;
        const auto drainUntil = Steady::now() + std::chrono::minutes(2);
        // Each round moves the fake clock 15 minutes, past any back-off wait, pushes, then lets 50
        // ms pass, since the condition given to waitUntil is never true. After 2 real minutes the
        // loop gives up with events left.
        for (; unsent() > 0 && Steady::now() < drainUntil; ++rounds) {
            clock->advance(std::chrono::minutes(15));
            await(engine->retryNow(), noLimit);
            testkit::waitUntil([] { return false; }, std::chrono::milliseconds(50));
        }

        std::vector<std::string> violations;
        const int left = unsent();
        // Leftover events are compared against an empty table, so each one shows as a violation
        // with its last error.
        if (left > 0) {
            violations.push_back(std::to_string(left) + " outbox events still unacknowledged after " +
                                 std::to_string(rounds) + " rounds (2 minutes) without faults");
            compareTables("rejected event", tillTable(*db, "SELECT event_uid, entity_type, last_error FROM sync_queue WHERE status != 'acked'"),
                    {}, violations);
        }
        // Every event exactly once: the server keys applied events by their uid.
        compareTables("event", tillTable(*db, "SELECT event_uid, entity_type, entity_id FROM sync_queue"),
                serverTable(server, "SELECT event_uid, entity_type, entity_id FROM sync_events WHERE terminal_id = ?",
                            session.terminalId.toStdString()),
                violations);
        // Sales are matched by id with their line and payment counts; on the server only this
        // terminal's sales are taken.
        compareTables("sale",
                tillTable(*db, "SELECT id, type, refund_of, customer_id, total, "
                               "(SELECT count(*) FROM sale_items i WHERE i.sale_id = s.id), "
                               "(SELECT count(*) FROM payments p WHERE p.sale_id = s.id) FROM sales s"),
                serverTable(server, "SELECT id, type, refund_of, customer_id, total, "
                                    "(SELECT count(*) FROM sale_items i WHERE i.sale_id = s.id), "
                                    "(SELECT count(*) FROM payments p WHERE p.sale_id = s.id) "
                                    "FROM sales s WHERE terminal_id = ?",
                            session.terminalId.toStdString()),
                violations);
        // Products the server tracks and the till downloaded (inactive ones it does not).
        Table tracked = serverTable(server, "SELECT id, stock FROM products WHERE track_stock = 1");
        // Till stock keeps only products the server tracks, and the server list only those the
        // till has, so both sides hold the same ids before comparing.
        Table tillStock = tillTable(*db, "SELECT id, stock FROM products");
        std::erase_if(tillStock, [&tracked](const auto& row) { return !tracked.count(row.first); });
        std::erase_if(tracked, [&tillStock](const auto& row) { return !tillStock.count(row.first); });
        compareTables("stock of product", tillStock, tracked, violations);
        // Debt is compared for every customer on either side, so a customer known to one side only
        // is a violation too.
        compareTables("debt of customer", tillTable(*db, "SELECT id, debt_balance FROM customers"),
                serverTable(server, "SELECT id, debt_balance FROM customers"), violations);

        // current() gives the server's open shift with its summary; localSummary computes the same
        // figures from the till's rows and the opening cash.
        const auto current = await(shifts.current());
        const ShiftSummary local = await(shifts.localSummary(shift.id, openingCash));
        if (!current || current->first.id != shift.id) {
            violations.push_back("the server no longer has the shift open");
        } else {
            const ShiftSummary& remote = current->second;
            // Counts must match exactly; money totals within 0.01.
            const auto near = [](double a, double b) { return std::fabs(a - b) < 0.01; };
            if (remote.salesCount != local.salesCount || remote.refundCount != local.refundCount ||
                !near(remote.totalSales, local.totalSales) || !near(remote.refundTotal, local.refundTotal) ||
                !near(remote.cashSales, local.cashSales) || !near(remote.expectedCash, local.expectedCash)) {
                // snprintf cuts the message at 400 bytes if the figures run longer.
                char text[400];
                std::snprintf(text, sizeof text,
                              "shift summary: till %d sales %.2f, %d refunds %.2f, cash %.2f; server %d "
                              "sales %.2f, %d refunds %.2f, cash %.2f",
                              local.salesCount, local.totalSales, local.refundCount, local.refundTotal,
                              local.cashSales, remote.salesCount, remote.totalSales, remote.refundCount,
                              remote.refundTotal, remote.cashSales);
                violations.push_back(text);
            }
        }

        // All events, only for the count printed at the end.
        const Table events = tillTable(*db, "SELECT event_uid, entity_type FROM sync_queue");
        // How the faults showed on the till: events pushed more than once, and why they failed.
        const Table failures = tillTable(
            *db, "SELECT coalesce(last_error, ''), count(*) FROM sync_queue WHERE attempts > 0 "
                 "GROUP BY 1 ORDER BY 2 DESC LIMIT 4");
        std::string failuresText;
        // Each row is an error text with its event count, largest first; at most 4 are listed,
        // each text cut to 60 characters.
        for (const auto& [error, cells] : failures) {
            failuresText += (failuresText.empty() ? "" : "; ") + error.substr(0, 60) + ": " + cells.at(0);
        }
        std::string phasesText;
        // The map prints phases in name order with how many times each was chosen.
        for (const auto& [name, count] : phaseCount) {
            phasesText += (phasesText.empty() ? "" : ", ") + name + " " + std::to_string(count);
        }
        for (const auto& violation : violations) {
            std::printf("  VIOLATION %s\n", violation.c_str());
        }
        std::printf("soak: %d s, %lld calls acknowledged, %zu events (%d drain rounds), %d sales and "
                    "%d refunds in the shift; fault phases: %s; events that failed before they got "
                    "through, by last error: %s; %zu violations\n",
                    seconds, calls, events.size(), rounds, local.salesCount, local.refundCount,
                    phasesText.c_str(), failuresText.empty() ? "none" : failuresText.c_str(),
                    violations.size());
        // The engine is disposed before returning; the locals, the database and the server are
        // destroyed after it.
        engine->dispose();
        // Exit 1 on any violation; an exception anywhere, from login to a failed await, also ends
        // in the catch with 1.
        return violations.empty() ? 0 : 1;
    } catch (const std::exception& e) {
        std::printf("soak: failed: %s\n", e.what());
        return 1;
    }
}
