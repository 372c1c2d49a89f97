/*
 * Answers the cashier screen's search requests so that only the newest one gets a list. Every
 * query takes a ticket from Shared::latest, and after each await it compares that ticket with the
 * newest one. A replaced request then completes with nothing. The engine path runs through
 * askEngine on the database worker. The SQL path runs through askSql on this object's own
 * SerialWorker, over a lazily opened read-only connection. Shared holds the atomics that the UI
 * thread, the search thread and SQLite's progress handler all read. The progress handler aborts a
 * running statement as soon as a newer ticket exists.
 */
#include "core/catalog/live_search.h"

#include "core/catalog/product_repository.h"
#include "core/common/errors.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

#include <sqlite3.h>

#include <atomic>

namespace savdix {

namespace {

// Virtual machine steps between two looks at whether the running search is still wanted: a
// few hundred microseconds of work, so a replaced search stops almost at once.
constexpr int progressSteps = 2000;

}  // namespace

// Held through a shared_ptr that every queued job captures, so a job that outlives its request
// still finds the tickets and the connection.
struct LiveSearch::Shared {
    explicit Shared(std::string file) : path(std::move(file)) {}

    const std::string path;
    // The newest request's ticket (written on the UI thread) and the one whose statement the
    // search thread is running; SQLite's progress handler compares them.
    std::atomic<std::uint64_t> latest{0};
    // Set by askSql just before its statement runs. When it differs from latest, the running
    // statement belongs to a replaced request.
    std::atomic<std::uint64_t> running{0};
    // Category reads leave this false, so the progress handler never interrupts them.
    std::atomic<bool> searching{false};  // a search's statement runs (not the categories')
    std::atomic<int> interrupted{0};
    std::unique_ptr<SQLite::Database> connection;  // search thread only
    std::function<void()> beforeStatement;         // set before the first request

    // True once any newer request (or supersede) has bumped latest past this ticket.
    bool stale(std::uint64_t ticket) const { return latest.load() != ticket; }

    // Opened on first use on the search thread, and reused by every later search and category
    // read.
    SQLite::Database& open() {
        if (!connection) {
            connection = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READONLY);
            // A reader in WAL mode waits only while the log's index is being rebuilt.
            connection->setBusyTimeout(2000);
            // Every progressSteps virtual machine steps SQLite calls this handler. A nonzero
            // return aborts the statement with SQLITE_INTERRUPT, which askSql catches. Passing
            // this is sound because the connection is a member of the Shared object it points to.
            sqlite3_progress_handler(
                connection->getHandle(), progressSteps,
                [](void* self) -> int {
                    auto* shared = static_cast<Shared*>(self);
                    // Example: running is 4 and a keystroke makes latest 5, so the handler returns
                    // 1 and ticket 4's statement stops.
                    return shared->searching.load() &&
                                   shared->latest.load() != shared->running.load()
                               ? 1
                               : 0;
                },
                this);
        }
        return *connection;
    }
};

// Keeps "replaced" apart from "engine could not answer". Only the second sends query on to SQL.
struct LiveSearch::EngineAnswer {
    bool stale = false;
    std::optional<std::vector<Product>> list;  // absent: the index is not ready
};

LiveSearch::LiveSearch(std::shared_ptr<AppDatabase> db, std::shared_ptr<CatalogSearchEngine> engine)
    : db_(std::move(db)),
      engine_(std::move(engine)),
      shared_(std::make_shared<Shared>(db_->filePath().toStdString())),
      worker_(std::make_unique<SerialWorker>("savdix-search")) {}

// Tickets of queued jobs now trail latest, so each of them returns before touching the database.
LiveSearch::~LiveSearch() {
    // Whatever is still queued finds itself replaced and returns at once.
    supersede();
    // Reset explicitly so that the search thread ends while shared_ and the other members still
    // exist.
    worker_.reset();
}

void LiveSearch::supersede() { ++shared_->latest; }

int LiveSearch::interruptedCount() const { return shared_->interrupted.load(); }

void LiveSearch::setBeforeStatement(std::function<void()> hook) {
    shared_->beforeStatement = std::move(hook);
}

QCoro::Task<std::optional<std::vector<Product>>> LiveSearch::query(
    std::optional<QString> categoryId, QString stockFilter, QString text) {
    // Taking the ticket first makes every earlier request stale, even one still in flight.
    const std::uint64_t ticket = ++shared_->latest;
    const std::shared_ptr<Shared> shared = shared_;
    const CatalogFilter filter = catalogFilter(categoryId, stockFilter);
    const std::string trimmed = text.trimmed().toStdString();
    if (engine_) {
        EngineAnswer answer = co_await askEngine(ticket, filter, trimmed);
        // answer.stale covers a job that never ran. The second check covers a newer request that
        // arrived while the engine was working.
        if (answer.stale || shared->stale(ticket)) {
            co_return std::nullopt;
        }
        if (answer.list) {
            std::optional<std::vector<Product>> found = std::move(answer.list);
            co_return found;
        }
    } else if (!databaseOpened_) {
        co_await openDatabase();
        if (shared->stale(ticket)) {
            co_return std::nullopt;
        }
    }
    // Reached when there is no engine, or when the engine returned no list.
    std::optional<std::vector<Product>> found = co_await askSql(ticket, filter, trimmed);
    if (shared->stale(ticket)) {
        co_return std::nullopt;
    }
    co_return found;
}

QCoro::Task<LiveSearch::EngineAnswer> LiveSearch::askEngine(std::uint64_t ticket,
                                                            CatalogFilter filter,
                                                            std::string text) {
    // The stale check runs on the database worker, so a request replaced while queued costs no
    // engine work.
    auto job = [shared = shared_, engine = engine_, ticket, filter = std::move(filter),
                text = std::move(text)](SQLite::Database& db) {
        EngineAnswer answer;
        if (shared->stale(ticket)) {
            answer.stale = true;
            return answer;
        }
        answer.list = engineProductList(db, *engine, filter, text, ProductRepository::listLimit);
        return answer;
    };
    return db_->run(std::move(job));
}

QCoro::Task<std::optional<std::vector<Product>>> LiveSearch::askSql(std::uint64_t ticket,
                                                                    CatalogFilter filter,
                                                                    std::string text) {
    auto job = [shared = shared_, ticket, filter = std::move(filter),
                text = std::move(text)]() -> std::optional<std::vector<Product>> {
        if (shared->stale(ticket)) {
            return std::nullopt;
        }
        // running is stored before searching, so the handler never pairs searching with an old
        // ticket.
        shared->running.store(ticket);
        shared->searching.store(true);
        // The guard clears searching on every exit, exceptions included, so a later category read
        // cannot be interrupted.
        struct Done {
            Shared& shared;
            ~Done() { shared.searching.store(false); }
        } done{*shared};
        try {
            SQLite::Database& db = shared->open();
            if (shared->beforeStatement) {
                shared->beforeStatement();
            }
            return sqlProductList(db, filter, text, ProductRepository::listLimit);
        } catch (const SQLite::Exception& e) {
            // Only an interruption counts as a replaced search. Any other SQLite error surfaces as
            // DbError.
            if (e.getErrorCode() == SQLITE_INTERRUPT) {
                ++shared->interrupted;
                return std::nullopt;
            }
            throw DbError(e.what(), e.getErrorCode(), e.getExtendedErrorCode());
        }
    };
    return worker_->run(std::move(job));
}

QCoro::Task<void> LiveSearch::openDatabase() {
    // The search thread only reads: the database worker creates or upgrades the file first.
    if (!databaseOpened_) {
        co_await db_->open();
        databaseOpened_ = true;
    }
}

// Takes no ticket, so no search replaces it. An engine without counts falls back to the SQL read
// on the search connection.
QCoro::Task<std::vector<CategoryCount>> LiveSearch::categories() {
    if (engine_) {
        std::optional<std::vector<CategoryCount>> counted = co_await engineCategories();
        if (counted) {
            std::vector<CategoryCount> list = std::move(*counted);
            co_return list;
        }
    } else {
        co_await openDatabase();
    }
    co_return co_await sqlCategories();
}

QCoro::Task<std::optional<std::vector<CategoryCount>>> LiveSearch::engineCategories() {
    auto job = [engine = engine_](SQLite::Database& db) { return engineCategoryList(db, *engine); };
    return db_->run(std::move(job));
}

QCoro::Task<std::vector<CategoryCount>> LiveSearch::sqlCategories() {
    // Runs with searching false, which leaves the progress handler inert for this statement.
    auto job = [shared = shared_]() {
        try {
            return sqlCategoryList(shared->open());
        } catch (const SQLite::Exception& e) {
            throw DbError(e.what(), e.getErrorCode(), e.getExtendedErrorCode());
        }
    };
    return worker_->run(std::move(job));
}

}  // namespace savdix
