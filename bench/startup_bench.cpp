// Start-up and memory of the till as a cashier meets it. Figures (goals in brackets):
//   - first_frame/process: the built savdix-cashier started as a new process (offscreen
//     platform, a new empty HOME and XDG folders each time, as on a till's first start) until
//     its login window's first frame is painted [<= 300 ms]. The program says when with
//     SAVDIX_REPORT_FIRST_FRAME set (ui/kit/first_paint.h). Counters p50_ms / p95_ms from
//     here; main_p50_ms is the part from the top of main, so the difference is starting the
//     process itself (exec, loading the Qt libraries, static initialisation); cpu_p50_ms is the
//     CPU time the till's threads ran until then (/proc/<pid>/task/*/schedstat): near the wall
//     time of a machine with a free core, whatever else the benchmark machine is doing;
//   - first_frame/in_process: the application root built and shown in this process (Qt and its
//     fonts already loaded) until its first frame: what main() adds to a warm Qt;
//   - sign_in_to_cashier/100000: on the login screen of the application root, Enter in the
//     password field until the first frame of the selling screen with its products, against
//     savdix-backoffice (its own process, on loopback, seeded with 100 k products that the
//     till's database already holds) [<= 500 ms]. sign_in_p50_ms is the part until the
//     sign-in is published (server calls and the catalog download that every sign-in runs),
//     screen_p50_ms the part after (home frame, shift check, selling screen, first list), of
//     which shell_p50_ms until the selling screen's first frame, before its product list.
//     Resident memory of this process (VmRSS) in MB [<= 120]: rss_login_mb on the login screen,
//     rss_idle_mb idle on the selling screen once the search index is built, rss_scrolled_mb
//     after the product grid was scrolled from top to bottom once and its pictures came.
//     Run this one alone for the memory figures: the process then holds the till and nothing
//     else (the server runs in its own process).
// Run one with --benchmark_filter=first_frame/process.
#include "core/auth/auth_providers.h"
#include "core/catalog/catalog_providers.h"
#include "core/catalog/catalog_search_engine.h"
#include "core/net/api_client.h"
#include "core/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/shift/shift_controller.h"
#include "core/shift/shift_providers.h"
#include "platform/store/memory_secure_store.h"
#include "savdix/build_config.h"
#include "support/latency.h"
#include "support/offscreen_app.h"
#include "support/process_memory.h"
#include "support/run_task.h"
#include "ui/kit/first_paint.h"
#include "ui/pos/pos_screen.h"
#include "ui/shell/savdix_cashier_app.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/prctl.h>

#include <csignal>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace savdix;
using bench::runTask;

const QString password = QStringLiteral("bench-parol");

// A child of this benchmark ends with it, also when the benchmark is killed.
void endWithParent(QProcess& process) {
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double millisSince(const QElapsedTimer& clock, qint64 startNs) {
    return static_cast<double>(clock.nsecsElapsed() - startNs) / 1e6;
}

// Runs the event loop until the first frame in which a widget that `counts` accepts was
// painted; false when none came within `limitMs`. The loop sleeps between events: a busy wait
// would take a core from the till's own threads.
template <typename Counts>
bool waitForPaint(Counts counts, int limitMs) {
    QEventLoop loop;
    bool painted = false;
    afterFirstPaint(std::move(counts), [&] {
        painted = true;
        loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return painted;
}

// --- first frame of a new process -----------------------------------------------------------

// CPU time (ns) that all threads of process `pid` have run so far: what its start costs on a
// machine with a core free for it, where the wall time also counts waiting for a core.
double cpuMillisOf(qint64 pid) {
    double ns = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly)) {
            ns += QString::fromLatin1(stat.readAll()).section(QLatin1Char(' '), 0, 0).toDouble();
        }
    }
    return ns / 1e6;
}

QProcessEnvironment freshHome(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SAVDIX_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    return env;
}

void firstFrameOfProcess(benchmark::State& state) {
    std::vector<double> outside;
    std::vector<double> inside;
    std::vector<double> cpu;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        QTemporaryDir home;
        QProcess till;
        till.setProgram(QStringLiteral(SAVDIX_CASHIER_PATH));
        endWithParent(till);
        till.setProcessEnvironment(freshHome(home.path()));
        till.setReadChannel(QProcess::StandardError);
        const qint64 startNs = clock.nsecsElapsed();
        till.start();
        std::optional<double> reported;
        QByteArray said;
        while (!reported && till.waitForReadyRead(20000)) {
            said += till.readAllStandardError();
            const auto match = QRegularExpression(QStringLiteral("savdix-first-frame ([0-9.]+)"))
                                   .match(QString::fromUtf8(said));
            if (match.hasMatch()) {
                reported = match.captured(1).toDouble();
            }
        }
        const double ms = millisSince(clock, startNs);
        const double cpuMs = cpuMillisOf(till.processId());
        till.kill();
        till.waitForFinished();
        if (!reported) {
            state.SkipWithError(("no first frame reported; the till said: " + said.toStdString()).c_str());
            return;
        }
        state.SetIterationTime(ms / 1e3);
        outside.push_back(ms);
        inside.push_back(*reported);
        cpu.push_back(cpuMs);
    }
    state.counters["p50_ms"] = bench::percentile(outside, 0.5);
    state.counters["p95_ms"] = bench::percentile(outside, 0.95);
    state.counters["main_p50_ms"] = bench::percentile(inside, 0.5);
    state.counters["main_p95_ms"] = bench::percentile(inside, 0.95);
    state.counters["cpu_p50_ms"] = bench::percentile(cpu, 0.5);
}

// --- the application root in this process ---------------------------------------------------

// A till's environment in `folder`, its secrets in `store`; the real clock and network.
AppEnvironment tillEnvironment(const QTemporaryDir& folder, std::shared_ptr<MemorySecureStore> store) {
    AppEnvironment env;
    env.dataDir = folder.filePath(QStringLiteral("data"));
    env.tempDir = folder.filePath(QStringLiteral("tmp"));
    env.cacheDir = folder.filePath(QStringLiteral("cache"));
    env.makeSecureStore = [store] { return store; };
    return env;
}

void firstFrameInProcess(benchmark::State& state) {
    std::vector<double> millis;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        QTemporaryDir folder;
        ProviderContainer container(tillEnvironment(folder, std::make_shared<MemorySecureStore>()));
        const qint64 startNs = clock.nsecsElapsed();
        std::optional<SavdixCashierApp> root;
        root.emplace(container);
        SavdixCashierApp* window = &*root;
        root->show();
        if (!waitForPaint([window](QWidget* w) { return w->window() == window; }, 20000)) {
            state.SkipWithError("the application root was never painted");
            return;
        }
        const double ms = millisSince(clock, startNs);
        state.SetIterationTime(ms / 1e3);
        millis.push_back(ms);
        root.reset();
        pause(50);  // the first-start INN prompt and the screen's deferred deletion
    }
    state.counters["first_ms"] = millis.front();
    state.counters["p50_ms"] = bench::percentile(millis, 0.5);
    state.counters["p95_ms"] = bench::percentile(millis, 0.95);
}

// --- sign-in to the selling screen ----------------------------------------------------------

// savdix-backoffice in a process of its own, seeded with `products` generated products.
class ServerProcess {
public:
    explicit ServerProcess(std::size_t products) {
        process_.setProgram(QStringLiteral(SAVDIX_BACKOFFICE_PATH));
        process_.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"),
                               QStringLiteral("catalog:%1").arg(products), QStringLiteral("--password"),
                               password, QStringLiteral("--pin"), QStringLiteral("1234"),
                               // The till is up to date: no update dialog over the screen.
                               QStringLiteral("--app-version"), QString::fromLatin1(build::version)});
        process_.setProcessChannelMode(QProcess::MergedChannels);
        endWithParent(process_);
        process_.start();
        QByteArray said;
        const QRegularExpression listening(QStringLiteral("Listening on (http://\\S+)"));
        const QRegularExpression inn(QStringLiteral("INN (\\d{9})"));
        while (process_.waitForReadyRead(600000)) {
            said += process_.readAll();
            const QString text = QString::fromUtf8(said);
            const auto url = listening.match(text);
            const auto company = inn.match(text);
            if (url.hasMatch() && company.hasMatch()) {
                url_ = url.captured(1);
                inn_ = company.captured(1);
                return;
            }
        }
        throw std::runtime_error("savdix-backoffice did not start: " + said.toStdString());
    }
    ~ServerProcess() {
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    const QString& url() const { return url_; }
    const QString& inn() const { return inn_; }

private:
    QProcess process_;
    QString url_;
    QString inn_;
};

PosScreen* posScreenOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* screen = qobject_cast<PosScreen*>(w)) {
            return screen;
        }
    }
    return nullptr;
}

// Waits until the search index over the local catalog is built (the selling screen's first
// search asks for it), then lets the till settle.
void settle(ProviderContainer& container) {
    const auto db = container.read(dbProvider);
    const auto engine = container.read(catalogSearchEngineProvider);
    for (int i = 0; i < 600; ++i) {
        if (runTask(db->run([engine](SQLite::Database& c) { return engine->ready(c); }))) {
            break;
        }
        pause(100);
    }
    pause(1000);
}

// Scrolls the product grid from top to bottom a page at a time, as a cashier looking through
// it would, then waits for the last pictures. Returns how many products the grid holds.
int scrollGridOnce(SavdixCashierApp& root) {
    auto* grid = root.findChild<QListView*>(QStringLiteral("catalogGrid"));
    if (!grid || !grid->isVisible()) {
        throw std::runtime_error("the product grid is not shown");
    }
    QScrollBar* bar = grid->verticalScrollBar();
    for (int value = bar->minimum(); value < bar->maximum(); value += std::max(1, bar->pageStep())) {
        bar->setValue(value);
        pause(60);
    }
    bar->setValue(bar->maximum());
    pause(3000);
    return grid->model()->rowCount();
}

void signInToCashier(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    std::fprintf(stderr, "seeding savdix-backoffice with %zu products ...\n", size);
    const ServerProcess server(size);
    QTemporaryDir folder;
    auto store = std::make_shared<MemorySecureStore>();
    store->put(QString::fromLatin1(ApiClient::baseUrlKey), server.url());
    store->put(QString::fromLatin1(ApiClient::baseUrlMigratedKey), QStringLiteral("1"));
    store->put(QString::fromLatin1(ApiClient::companyInnKey), server.inn());

    // A first sign-in brings the catalog into the till's database; the shift opened then stays
    // open on the server, so every later sign-in lands on the selling screen.
    {
        std::fprintf(stderr, "first sign-in: downloading the catalog ...\n");
        ProviderContainer container(tillEnvironment(folder, store));
        const auto auth = container.read(authProvider);
        runTask(auth->login(QStringLiteral("K001"), password));
        if (auth->state().status != AuthStatus::loggedIn) {
            state.SkipWithError(("first sign-in failed: " + auth->state().error.value_or(QString()).toStdString()).c_str());
            return;
        }
        const PosSession session = *auth->state().session;
        const auto shift = container.read(shiftProvider);
        const auto opened = runTask(shift->open(session.branchId, session.terminalId, 0));
        if (!opened.ok()) {
            state.SkipWithError(("no shift could be opened: " + opened.failure().text.toStdString()).c_str());
            return;
        }
    }

    std::vector<double> total;
    std::vector<double> signIn;
    std::vector<double> screen;
    std::vector<double> shell;
    std::vector<double> screenCpu;
    std::vector<double> rssLogin;
    std::vector<double> rssIdle;
    std::vector<double> rssScrolled;
    double indexMb = 0;
    int gridRows = 0;
    QElapsedTimer clock;
    clock.start();
    // The program as started: the application root on the login screen. Every sign-in after
    // the first follows a sign-out in the same program, as at a change of cashiers.
    ProviderContainer container(tillEnvironment(folder, store));
    SavdixCashierApp root(container);
    SavdixCashierApp* window = &root;
    root.show();
    QApplication::setActiveWindow(window);
    const auto auth = container.read(authProvider);
    std::optional<qint64> loggedInNs;
    double loggedInCpuMs = 0;
    QObject::connect(auth.get(), &Notifier::changed, window, [&] {
        if (!loggedInNs && auth->state().status == AuthStatus::loggedIn) {
            loggedInNs = clock.nsecsElapsed();
            loggedInCpuMs = cpuMillisOf(QCoreApplication::applicationPid());
        }
    });
    waitForPaint([window](QWidget* w) { return w->window() == window; }, 20000);
    for (auto _ : state) {
        pause(500);
        rssLogin.push_back(bench::residentMb());

        root.findChild<QLineEdit*>(QStringLiteral("loginCode"))->setText(QStringLiteral("K001"));
        auto* passwordField = root.findChild<QLineEdit*>(QStringLiteral("loginPassword"));
        passwordField->setText(password);
        loggedInNs.reset();
        // The selling screen's first frame, with or without its products yet.
        auto posFrameNs = std::make_shared<std::optional<qint64>>();
        afterFirstPaint([](QWidget* w) { return posScreenOf(w) != nullptr; },
                        [posFrameNs, clock] { *posFrameNs = clock.nsecsElapsed(); });

        const qint64 startNs = clock.nsecsElapsed();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(passwordField, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(passwordField, &release);
        const bool shown = waitForPaint(
            [](QWidget* w) {
                const PosScreen* pos = posScreenOf(w);
                return pos && !pos->products().empty();
            },
            600000);
        const double ms = millisSince(clock, startNs);
        const double screenCpuMs = cpuMillisOf(QCoreApplication::applicationPid()) - loggedInCpuMs;
        if (!shown || !loggedInNs || !*posFrameNs) {
            state.SkipWithError(("the selling screen was not reached: " +
                                 auth->state().error.value_or(QString()).toStdString()).c_str());
            return;
        }
        state.SetIterationTime(ms / 1e3);
        total.push_back(ms);
        signIn.push_back(static_cast<double>(*loggedInNs - startNs) / 1e6);
        screen.push_back(millisSince(clock, *loggedInNs));
        shell.push_back(static_cast<double>(**posFrameNs - *loggedInNs) / 1e6);
        screenCpu.push_back(screenCpuMs);

        settle(container);
        rssIdle.push_back(bench::residentMb());
        indexMb = static_cast<double>(container.read(catalogSearchEngineProvider)->memoryBytes()) / (1024.0 * 1024.0);
        gridRows = scrollGridOnce(root);
        rssScrolled.push_back(bench::residentMb());

        runTask(auth->logout());
        waitForPaint([window](QWidget* w) { return w->window() == window; }, 20000);
    }
    state.counters["p50_ms"] = bench::percentile(total, 0.5);
    state.counters["p95_ms"] = bench::percentile(total, 0.95);
    state.counters["sign_in_p50_ms"] = bench::percentile(signIn, 0.5);
    state.counters["screen_p50_ms"] = bench::percentile(screen, 0.5);
    state.counters["screen_p95_ms"] = bench::percentile(screen, 0.95);
    // Of the screen's part: until the selling screen's first frame (home frame, shift check,
    // building the screen); the rest is its first product list.
    state.counters["shell_p50_ms"] = bench::percentile(shell, 0.5);
    // CPU time of all the till's threads in the screen's part (the server runs elsewhere).
    state.counters["screen_cpu_p50_ms"] = bench::percentile(screenCpu, 0.5);
    state.counters["rss_login_mb"] = rssLogin.front();
    state.counters["rss_idle_mb"] = rssIdle.front();
    state.counters["rss_scrolled_mb"] = rssScrolled.front();
    // After the last of the sign-ins in one program: what a day of cashier changes leaves.
    state.counters["rss_idle_last_mb"] = rssIdle.back();
    state.counters["rss_scrolled_last_mb"] = rssScrolled.back();
    state.counters["index_mb"] = indexMb;
    state.counters["grid_rows"] = gridRows;
}

}  // namespace

int main(int argc, char** argv) {
    bench::offscreenApplication();
    benchmark::RegisterBenchmark("first_frame/process", firstFrameOfProcess)
        ->Iterations(20)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("first_frame/in_process", firstFrameInProcess)
        ->Iterations(20)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("sign_in_to_cashier", signInToCashier)
        ->Arg(100000)
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
