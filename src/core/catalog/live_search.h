#pragma once

#include "core/catalog/catalog_search_engine.h"
#include "core/catalog/category_count.h"
#include "core/common/serial_worker.h"
#include "core/db/app_database.h"
#include "core/models/product.h"

#include <QCoroTask>
#include <QString>

#include <functional>

#include <memory>
#include <optional>
#include <vector>

namespace savdix {

// The cashier screen's product list while a search is typed, one request per keystroke, of
// which only the newest is ever answered:
//
// - A request that a newer one (or `supersede`) replaced completes with nothing. If it had not
//   started it does not run at all; if its statement is running, SQLite stops it at its next
//   progress check, so a stale search never keeps a newer one (or the processor) waiting.
// - The search engine answers on the database worker while its index is ready (milliseconds).
//   Otherwise the statement runs on a read-only connection of this object's own, on a thread of
//   its own beside the database worker; the write-ahead log lets it read while sales are
//   written. So a scan's lookups, which run on the database worker, never wait behind a SQL
//   search, queued or running.
//
// One object serves one screen; call it from the UI thread.
class LiveSearch {
public:
    // Without an engine every list comes from SQL.
    LiveSearch(std::shared_ptr<AppDatabase> db, std::shared_ptr<CatalogSearchEngine> engine);
    virtual ~LiveSearch();
    LiveSearch(const LiveSearch&) = delete;
    LiveSearch& operator=(const LiveSearch&) = delete;

    // The list ProductRepository::query gives for these arguments, or nothing when a newer
    // request took this one's place. Throws DbError when the read fails.
    virtual QCoro::Task<std::optional<std::vector<Product>>> query(
        std::optional<QString> categoryId, QString stockFilter, QString text);

    // The category sidebar's list (ProductRepository::categories), read the same way: from the
    // engine on the database worker when its index is ready, else on the search connection, so
    // that counting a large catalog (at start and after every catalog download) never holds a
    // scan's lookups either. Searches never replace it. Throws DbError when the read fails.
    QCoro::Task<std::vector<CategoryCount>> categories();

    // Drops every request made so far; the caller loads the list again itself (a scan does).
    virtual void supersede();

    // Requests that reached their statement and were stopped in it; for tests and benchmarks.
    int interruptedCount() const;
    // Runs on the search thread just before each statement, so that a test can hold a search
    // there.
    void setBeforeStatement(std::function<void()> hook);

private:
    struct Shared;
    struct EngineAnswer;

    QCoro::Task<EngineAnswer> askEngine(std::uint64_t ticket, CatalogFilter filter,
                                        std::string text);
    QCoro::Task<std::optional<std::vector<Product>>> askSql(std::uint64_t ticket,
                                                            CatalogFilter filter, std::string text);

    QCoro::Task<std::optional<std::vector<CategoryCount>>> engineCategories();
    QCoro::Task<std::vector<CategoryCount>> sqlCategories();
    QCoro::Task<void> openDatabase();

    std::shared_ptr<AppDatabase> db_;
    std::shared_ptr<CatalogSearchEngine> engine_;
    std::shared_ptr<Shared> shared_;
    bool databaseOpened_ = false;
    // Last: its thread ends before what its jobs use goes away.
    std::unique_ptr<SerialWorker> worker_;
};

}  // namespace savdix
