// The selling screen as a scanner and a cashier use it: the real PosScreen (offscreen) on the
// generated catalogs, searching on every keystroke as it does at the till. Figures guarded:
//   - scan_to_cart/<path>/1000000: thirteen digits and Enter typed 5 ms apart; from the Enter to
//     the line in the cart model, p99 over 50 scans <= 50 ms (counters p50_ms, p99_ms, max_ms;
//     searches_stopped counts searches interrupted inside their statement);
//   - typing_stall/<path>/100000: the UI thread's longest gap (1 ms heartbeat) while a
//     six-letter search is typed 120 ms apart and its list is shown (stall_max_ms), and the time
//     from the last key to that list (list_ms).
// <path> is "sql" (no search engine: the statement runs on the search connection) or "engine"
// (the search engine's index ready). Run one with --benchmark_filter=scan_to_cart/sql.
#include "core/auth/auth_controller.h"
#include "core/auth/auth_providers.h"
#include "core/catalog/catalog_providers.h"
#include "core/catalog/catalog_search_engine.h"
#include "core/catalog/live_search.h"
#include "core/pos/cart_controller.h"
#include "core/pos/pos_providers.h"
#include "core/providers/app_providers.h"
#include "platform/store/memory_secure_store.h"
#include "support/cached_catalog.h"
#include "support/catalog_generator.h"
#include "support/offscreen_app.h"
#include "support/latency.h"
#include "support/run_task.h"
#include "support/ui_stall_meter.h"
#include "ui/kit/app_theme.h"
#include "ui/pos/pos_screen.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace savdix;
using bench::percentile;
using bench::runTask;

class BenchCashier : public AuthController {
public:
    BenchCashier() {
        AuthState next = state().copyWith(AuthStatus::loggedIn);
        next.session = PosSession{"u1", "Kassir", "1001", "b1", QStringLiteral("Filial"), "t1", "Kassa 1"};
        setState(next);
    }
};

// Runs the event loop for `ms`, as the time between two keys passes at the till.
void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename Condition>
void pumpUntil(Condition condition) {
    while (!condition()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
}

// One key to whatever has the focus, as a keyboard-wedge scanner sends it.
void typeKey(int key, const QString& text) {
    QWidget* target = QApplication::focusWidget();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

void typeChar(QChar c) { typeKey(c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toLower().unicode() - 'a'), c); }

// A till with the screen shown on the cached catalog, with or without the search engine.
struct Till {
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<CatalogSearchEngine> engine;
    std::shared_ptr<LiveSearch> search;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    PosScreen* screen = nullptr;
};

std::unique_ptr<Till> openTill(std::size_t size, bool withEngine) {
    auto till = std::make_unique<Till>();
    till->db = bench::openCachedCatalog(size);
    // Warm the file's pages as a till that has been selling would have them.
    runTask(till->db->run([](SQLite::Database& connection) {
        connection.execAndGet("SELECT COUNT(*) FROM products WHERE name LIKE '%x%' OR barcode LIKE '%x%'");
    }));
    if (withEngine) {
        till->engine = std::make_shared<CatalogSearchEngine>(till->db->filePath().toStdString());
        auto engine = till->engine;
        while (!runTask(till->db->run([engine](SQLite::Database& c) { return engine->ready(c); }))) {
            pause(20);
        }
    }
    AppEnvironment env;
    env.dataDir = till->dir.filePath(QStringLiteral("data"));
    env.tempDir = till->dir.filePath(QStringLiteral("tmp"));
    auto store = std::make_shared<MemorySecureStore>();
    env.makeSecureStore = [store] { return store; };
    till->container = std::make_unique<ProviderContainer>(env);
    auto& container = *till->container;
    container.overrideWith(dbProvider, till->db);
    container.overrideWith(productRepoProvider,
                           std::make_shared<ProductRepository>(till->db, env.clock, till->engine));
    till->search = std::make_shared<LiveSearch>(till->db, till->engine);
    container.overrideWith(liveSearchProvider, till->search);
    container.overrideWith(authProvider, std::make_shared<BenchCashier>());

    till->window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(till->window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    till->screen = new PosScreen(container, till->window.get());
    layout->addWidget(till->screen);
    till->window->resize(1280, 800);
    till->window->show();
    QApplication::setActiveWindow(till->window.get());
    PosScreen* screen = till->screen;
    pumpUntil([screen] { return !screen->products().empty() && screen->searchField()->hasFocus(); });
    return till;
}

// Products a scanner would meet: active, with a barcode, and stock for one more.
std::vector<Product> scannable(std::size_t size, std::size_t count) {
    const bench::CatalogGenerator generator(bench::cachedCatalogSeed);
    std::vector<Product> picked;
    for (std::size_t i = 11; picked.size() < count && i < size; i += size / (count * 3) + 1) {
        Product p = generator.product(i);
        if (generator.isActive(i) && p.barcode && (!p.trackStock || p.stock >= 2)) {
            picked.push_back(p);
        }
    }
    return picked;
}

void scanToCart(benchmark::State& state, bool withEngine) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::unique_ptr<Till> till = openTill(size, withEngine);
    const auto cart = till->container->read(cartProvider);
    const std::vector<Product> products = scannable(size, 50);
    std::vector<double> millis;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        for (const Product& product : products) {
            cart->clear();
            for (const QChar digit : *product.barcode) {
                typeChar(digit);
                pause(5);
            }
            bool landed = false;
            qint64 landedAt = 0;
            const auto connection = QObject::connect(cart.get(), &Notifier::changed, [&] {
                if (!landed && !cart->lines().empty() && cart->lines().front().product.id == product.id) {
                    landed = true;
                    landedAt = clock.nsecsElapsed();
                }
            });
            const qint64 enterAt = clock.nsecsElapsed();
            typeKey(Qt::Key_Return, QStringLiteral("\r"));
            pumpUntil([&] { return landed; });
            QObject::disconnect(connection);
            millis.push_back(static_cast<double>(landedAt - enterAt) / 1e6);
            // The cashier reaches for the next item; the list of everything comes back meanwhile.
            pause(150);
        }
    }
    state.counters["p50_ms"] = percentile(millis, 0.5);
    state.counters["p99_ms"] = percentile(millis, 0.99);
    state.counters["max_ms"] = percentile(millis, 1.0);
    state.counters["scans"] = static_cast<double>(millis.size());
    // Which scan was the slowest (0 is the first, right after the screen opened).
    state.counters["slowest_scan"] = static_cast<double>(
        std::max_element(millis.begin(), millis.end()) - millis.begin());
    state.counters["searches_stopped"] = till->search->interruptedCount();
}

void typingStall(benchmark::State& state, bool withEngine) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::unique_ptr<Till> till = openTill(size, withEngine);
    PosScreen* screen = till->screen;
    double stall = 0;
    double listMs = 0;
    for (auto _ : state) {
        screen->searchField()->clear();
        pause(500);
        bench::UiStallMeter meter;
        meter.start();
        const QString word = QStringLiteral("kompot");
        for (int i = 0; i + 1 < word.size(); ++i) {
            typeChar(word.at(i));
            pause(120);
        }
        const Product* before = screen->products().data();
        QElapsedTimer sinceLastKey;
        sinceLastKey.start();
        typeChar(word.back());
        pumpUntil([&] { return screen->products().data() != before; });
        listMs = static_cast<double>(sinceLastKey.nsecsElapsed()) / 1e6;
        pause(200);  // the list is painted
        meter.stop();
        stall = meter.longestMs();
    }
    state.counters["stall_max_ms"] = stall;
    state.counters["list_ms"] = listMs;
    state.counters["shown"] = static_cast<double>(screen->products().size());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication& app = bench::offscreenApplication();
    AppTheme::apply(app);
    for (const bool engine : {false, true}) {
        const char* path = engine ? "engine" : "sql";
        benchmark::RegisterBenchmark((std::string("scan_to_cart/") + path).c_str(),
                                     [engine](benchmark::State& s) { scanToCart(s, engine); })
            ->Arg(1000000)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("typing_stall/") + path).c_str(),
                                     [engine](benchmark::State& s) { typingStall(s, engine); })
            ->Arg(100000)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
