// Guards the selling path: the durable commit of a 10-line sale on a 100 k catalog through the
// database worker (sequence number, one transaction with lines, payments, stock and outbox,
// WAL with a full sync), the receipt text of that sale, and one scan added to a 100-line cart.
// Reported per benchmark: p50_us and p99_us over every iteration.
#include "bench_app.h"
#include "core/common/clock.h"
#include "core/db/app_database.h"
#include "core/pos/cart_controller.h"
#include "core/pos/sale_repository.h"
#include "core/receipt/receipt_text.h"
#include "support/catalog_generator.h"
#include "support/latency.h"
#include "support/run_task.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

using savdix::bench::measureCalls;
using savdix::bench::runTask;

savdix::SaleItem itemOf(const savdix::Product& product, const QString& saleId, int n) {
    savdix::SaleItem item;
    item.id = savdix::newUuid();
    item.saleId = saleId;
    item.productId = product.id;
    item.name = product.name;
    item.barcode = product.barcode;
    item.mxik = product.mxik;
    item.quantity = product.isWeighted ? 0.35 * n : n;
    item.unitPrice = product.sellingPrice;
    item.costPrice = product.costPrice;
    item.vatRate = product.vatRate;
    item.lineTotal = item.unitPrice * item.quantity;
    item.vatAmount = item.lineTotal - item.lineTotal / (1 + item.vatRate / 100);
    return item;
}

// A 10-line sale of products spread over the catalog, paid in cash and by card.
savdix::Sale tenLineSale(const savdix::bench::CatalogGenerator& catalog, std::size_t catalogSize,
                         std::size_t round) {
    savdix::Sale sale;
    sale.id = savdix::newUuid();
    sale.branchId = QStringLiteral("branch-1");
    sale.terminalId = QStringLiteral("terminal-1");
    sale.cashierId = QStringLiteral("user-1");
    sale.cashierCode = QStringLiteral("1001");
    sale.soldAt = savdix::SystemClock().utcIsoNow();
    for (int i = 0; i < 10; ++i) {
        const std::size_t index = (round * 7919 + static_cast<std::size_t>(i) * 104729) % catalogSize;
        savdix::SaleItem item = itemOf(catalog.product(index), sale.id, i % 3 + 1);
        sale.subtotal += item.unitPrice * item.quantity;
        sale.vatTotal += item.vatAmount;
        sale.total += item.lineTotal;
        sale.items.push_back(std::move(item));
    }
    savdix::SalePayment cash;
    cash.id = savdix::newUuid();
    cash.saleId = sale.id;
    cash.method = QStringLiteral("cash");
    cash.amount = sale.total / 2;
    cash.tendered = sale.total / 2 + 5000;
    cash.change = 5000;
    savdix::SalePayment card = cash;
    card.id = savdix::newUuid();
    card.method = QStringLiteral("card");
    card.tendered.reset();
    card.change = 0;
    sale.payments = {cash, card};
    return sale;
}

void BM_CommitSale10LinesOn100kCatalog(benchmark::State& state) {
    savdix::bench::application();
    constexpr std::size_t catalogSize = 100000;
    QTemporaryDir dir;
    auto db = std::make_shared<savdix::AppDatabase>(
        QDir(dir.path()).filePath(QString::fromLatin1(savdix::AppDatabase::fileName)));
    const savdix::bench::CatalogGenerator catalog;
    runTask(db->run([&catalog](SQLite::Database& connection) {
        savdix::bench::writeCatalog(connection, catalog, catalogSize);
    }));
    savdix::SaleRepository sales(db, std::make_shared<savdix::SystemClock>());

    measureCalls(state, [&](std::size_t round) {
        runTask(sales.commitSale(tenLineSale(catalog, catalogSize, round)));
        return round;
    });
    // How often the log was copied back while the sales were measured.
    state.counters["background_checkpoints"] = db->backgroundCheckpoints();
}
BENCHMARK(BM_CommitSale10LinesOn100kCatalog)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BuildReceiptText10Lines(benchmark::State& state) {
    const savdix::bench::CatalogGenerator catalog;
    savdix::Sale sale = tenLineSale(catalog, 100000, 1);
    sale.items[3].discount = 1500;
    sale.discountTotal = 1500;
    const std::optional<QString> subtitle = QStringLiteral("Chilonzor filiali");
    const std::optional<QString> cashier = QStringLiteral("Dilnoza");
    const std::optional<QString> terminal = QStringLiteral("Kassa 1");
    measureCalls(state, [&](std::size_t) {
        return savdix::buildReceiptText(sale, subtitle, cashier, QStringLiteral("Barakat market"),
                                        terminal, 80);
    });
}
BENCHMARK(BM_BuildReceiptText10Lines)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One scan of a product already in a 100-line cart: the line is merged and moves to the top.
void BM_AddProductTo100LineCart(benchmark::State& state) {
    savdix::bench::application();
    const savdix::bench::CatalogGenerator catalog;
    savdix::CartController cart(nullptr, std::make_shared<savdix::SystemClock>());
    std::vector<savdix::Product> products;
    for (std::size_t i = 0; i < 100; ++i) {
        savdix::Product product = catalog.product(i);
        product.trackStock = false;
        products.push_back(product);
        cart.addProduct(product, 1);
    }
    measureCalls(state, [&](std::size_t round) {
        // Rotating through the products, nearly every add moves a line from inside to the top.
        return cart.addProduct(products[(round * 37 + 1) % 100], 1);
    });
    if (cart.lines().size() != 100) {
        state.SkipWithError("the cart lost or gained lines");
    }
}
BENCHMARK(BM_AddProductTo100LineCart)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
