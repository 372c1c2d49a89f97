// Guards the sales history and refunds on a till that has recorded 100,000 sales (about a year
// of a busy shop): the history list (recentSales, 200 newest of the cashier), one sale's detail
// as the detail screen loads it (saleItems + salePayments + refundsOf + refundedQtyByProduct),
// and a durable refund of one line. Budget: 5 ms each. Reported per benchmark: p50_us and
// p99_us over every iteration.
#include "bench_app.h"
#include "core/common/clock.h"
#include "core/db/app_database.h"
#include "core/pos/sale_repository.h"
#include "support/catalog_generator.h"
#include "support/latency.h"
#include "support/run_task.h"

#include <benchmark/benchmark.h>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace {

using savdix::bench::measureCalls;
using savdix::bench::runTask;

constexpr int storedSales = 100000;
constexpr std::size_t catalogSize = 10000;

std::string saleId(int n) { return "sale-" + std::to_string(n); }

// Writes the sales straight into the tables (as many commits would have), three lines and two
// payments each, one sale in fifty already partly refunded.
void writeHistory(SQLite::Database& db, const savdix::bench::CatalogGenerator& catalog) {
    SQLite::Transaction transaction(db);
    SQLite::Statement sale(db,
                           "INSERT INTO sales (id, branch_id, terminal_id, shift_id, cashier_id, "
                           "cashier_code, type, refund_of, subtotal, vat_total, total, sold_at, "
                           "sync_status) VALUES (?, 'branch-1', 'terminal-1', 'shift-1', "
                           "'user-1', '1001', ?, ?, ?, ?, ?, ?, 'synced')");
    SQLite::Statement line(db,
                           "INSERT INTO sale_items (id, sale_id, product_id, name, barcode, "
                           "quantity, unit_price, cost_price, vat_rate, vat_amount, line_total) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 12, ?, ?)");
    SQLite::Statement payment(db,
                              "INSERT INTO payments (id, sale_id, method, amount) "
                              "VALUES (?, ?, ?, ?)");
    const QDateTime start = QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);
    auto writeSale = [&](const std::string& id, const char* type, const std::string& refundOf,
                         int n, int lines, double quantity) {
        // The sale row first: its lines and payments refer to it.
        double total = 0;
        for (int i = 0; i < lines; ++i) {
            total += catalog.product((static_cast<std::size_t>(n) * 31 + i * 7) % catalogSize)
                         .sellingPrice *
                     quantity;
        }
        sale.bind(1, id);
        sale.bind(2, type);
        if (refundOf.empty()) {
            sale.bind(3);
        } else {
            sale.bind(3, refundOf);
        }
        sale.bind(4, total);
        sale.bind(5, total - total / 1.12);
        sale.bind(6, total);
        sale.bind(7, savdix::Clock::toUtcIso(start.addSecs(static_cast<qint64>(n) * 300))
                         .toStdString());
        sale.exec();
        sale.reset();
        for (int i = 0; i < lines; ++i) {
            const savdix::Product product =
                catalog.product((static_cast<std::size_t>(n) * 31 + i * 7) % catalogSize);
            const double lineTotal = product.sellingPrice * quantity;
            line.bind(1, id + "-l" + std::to_string(i));
            line.bind(2, id);
            line.bind(3, product.id.toStdString());
            line.bind(4, product.name.toStdString());
            line.bind(5, product.barcode.value_or(QString()).toStdString());
            line.bind(6, quantity);
            line.bind(7, product.sellingPrice);
            line.bind(8, product.costPrice);
            line.bind(9, lineTotal - lineTotal / 1.12);
            line.bind(10, lineTotal);
            line.exec();
            line.reset();
        }
        const char* methods[] = {"cash", "card"};
        for (int p = 0; p < 2; ++p) {
            payment.bind(1, id + "-p" + std::to_string(p));
            payment.bind(2, id);
            payment.bind(3, methods[p]);
            payment.bind(4, total / 2);
            payment.exec();
            payment.reset();
        }
    };
    for (int n = 1; n <= storedSales; ++n) {
        writeSale(saleId(n), "sale", {}, n, 3, 2);
        if (n % 50 == 0) {
            writeSale("refund-" + std::to_string(n), "refund", saleId(n), n, 1, 1);
        }
    }
    transaction.commit();
}

// One file of 100,000 sales, made once for every benchmark of the program.
struct History {
    QTemporaryDir dir;
    std::shared_ptr<savdix::AppDatabase> db;
    std::unique_ptr<savdix::SaleRepository> sales;

    History() {
        savdix::bench::application();
        db = std::make_shared<savdix::AppDatabase>(
            QDir(dir.path()).filePath(QString::fromLatin1(savdix::AppDatabase::fileName)));
        const savdix::bench::CatalogGenerator catalog;
        runTask(db->run([&catalog](SQLite::Database& connection) {
            savdix::bench::writeCatalog(connection, catalog, catalogSize);
            writeHistory(connection, catalog);
        }));
        sales = std::make_unique<savdix::SaleRepository>(db, std::make_shared<savdix::SystemClock>());
    }
};

History& history() {
    static History shared;
    return shared;
}

// A sale spread over the whole file, different at every call.
QString someSale(std::size_t round) {
    return QString::fromStdString(saleId(static_cast<int>((round * 7919) % storedSales) + 1));
}

void BM_RecentSalesOf100kSales(benchmark::State& state) {
    History& h = history();
    const std::optional<QString> branch = QStringLiteral("branch-1");
    const std::optional<QString> cashier = QStringLiteral("user-1");
    measureCalls(state, [&](std::size_t) { return runTask(h.sales->recentSales(branch, cashier)); });
}
BENCHMARK(BM_RecentSalesOf100kSales)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SaleDetailOf100kSales(benchmark::State& state) {
    History& h = history();
    measureCalls(state, [&](std::size_t round) {
        const QString id = someSale(round);
        auto items = runTask(h.sales->saleItems(id));
        auto payments = runTask(h.sales->salePayments(id));
        auto refunds = runTask(h.sales->refundsOf(id));
        auto returned = runTask(h.sales->refundedQtyByProduct(id));
        return items.records.size() + payments.records.size() + refunds.records.size() +
               returned.size();
    });
}
BENCHMARK(BM_SaleDetailOf100kSales)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Returning one unit of one line, committed durably with its stock change and outbox event.
void BM_RefundOneLineOf100kSales(benchmark::State& state) {
    History& h = history();
    const std::optional<QString> code = QStringLiteral("1001");
    const std::optional<QString> shift = QStringLiteral("shift-1");
    std::vector<std::pair<QString, std::vector<savdix::RefundLine>>> prepared;
    // The rows a detail screen would hold, read before the clock runs.
    for (std::size_t round = 0; round < 2000; ++round) {
        const QString id = someSale(round + 1);
        auto items = runTask(h.sales->saleItems(id));
        std::vector<savdix::RefundLine> lines;
        lines.push_back(savdix::RefundLine{items.records.front(), 1});
        prepared.emplace_back(id, std::move(lines));
    }
    measureCalls(state, [&](std::size_t round) {
        const auto& [id, lines] = prepared[round % prepared.size()];
        savdix::StoredSale refunded;
        refunded.sale.id = id;
        return runTask(h.sales->refund(QStringLiteral("branch-1"), code, QStringLiteral("user-1"),
                                       std::move(refunded), lines, shift,
                                       QStringLiteral("terminal-1")));
    });
    state.counters["background_checkpoints"] = h.db->backgroundCheckpoints();
}
BENCHMARK(BM_RefundOneLineOf100kSales)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
