#pragma once

#include "core/catalog/search_index.h"
#include "core/db/app_database.h"
#include "core/db/connection_observer.h"
#include "core/models/product.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace savdix {

// Keeps a SearchIndex in step with the `products` table of the database's one connection and
// answers the catalog queries from it. It learns of every write without the writers knowing:
// temporary triggers of the connection (nothing is stored in the file) note the id of each
// inserted, updated or deleted product, and when a job of the database worker has finished
// outside a transaction those products are read again and taken into the index. A rolled-back
// change is read back unchanged, so commits and rollbacks need no separate handling.
//
// The index is built in the background: the worker reads the table in short jobs, so a sale
// never waits long behind it, and a thread of this object's own sorts it; products written
// meanwhile are read again before the index is used. Until then, and whenever it had to be
// dropped (a single job changing a very large part of the catalog, a failed read), `ready` is
// false and the callers use SQL. Everything but construction runs on the database worker.
class CatalogSearchEngine : public ConnectionObserver,
                            public std::enable_shared_from_this<CatalogSearchEngine> {
public:
    // Starts following `db` and building the index.
    static std::shared_ptr<CatalogSearchEngine> start(std::shared_ptr<AppDatabase> db);
    ~CatalogSearchEngine() override;

    // The rest is for the database worker only.
    bool ready() const { return index_ != nullptr; }

    // Ranked search with the trimmed `text`; absent when the index is not ready.
    std::optional<std::vector<Product>> search(SQLite::Database& db, const std::string& text,
                                               const CatalogFilter& filter, int limit);
    // The search's rows and ranks alone, without reading the products.
    std::optional<std::vector<SearchIndex::Hit>> hits(SQLite::Database& db, const std::string& text,
                                                      const CatalogFilter& filter, int limit);
    // Active products in name order.
    std::optional<std::vector<Product>> list(SQLite::Database& db, const CatalogFilter& filter,
                                             int limit);
    // An active product whose barcode or SKU is one of `codes` exactly.
    std::optional<std::optional<Product>> findByCode(SQLite::Database& db,
                                                     const std::vector<std::string>& codes);
    std::optional<std::vector<std::pair<std::string, std::int64_t>>> categoryCounts() const;
    std::optional<std::int64_t> activeCount() const;
    // Bytes held by the index; 0 while it is not ready.
    std::size_t memoryBytes() const;
    // How long the last job's changes took to reach the index, and how many products they were.
    std::chrono::nanoseconds lastApplyTime() const { return lastApplyTime_; }
    std::size_t lastApplyCount() const { return lastApplyCount_; }

    void attached(SQLite::Database& db) noexcept override;
    void jobFinished(SQLite::Database& db) noexcept override;

    // What a change touched, filled by the connection's triggers. Shared with the connection,
    // which may outlive this object; bounded, so a connection without a reader keeps little.
    struct TouchLog {
        static constexpr std::size_t limit = 200000;
        std::vector<std::string> ids;
        bool overflowed = false;
    };

private:
    explicit CatalogSearchEngine(std::shared_ptr<AppDatabase> db);

    void startBuild() noexcept;
    void readChunk(SQLite::Database& db, std::uint64_t generation);
    void install(std::uint64_t generation, std::unique_ptr<SearchIndex> index);
    void replayChunk(SQLite::Database& db, std::uint64_t generation);
    void dropIndex() noexcept;
    // Reads each product again and takes it into `index`.
    void apply(SQLite::Database& db, SearchIndex& index, std::vector<std::string>& ids);
    std::vector<Product> readHits(SQLite::Database& db, const std::vector<SearchIndex::Hit>& hits);
    SearchIndex::NameOf nameReader(SQLite::Database& db);

    std::weak_ptr<AppDatabase> db_;
    // For posting from the worker's own jobs, where the database is certainly alive: a shared
    // pointer taken there could be the last one and end the worker from inside itself.
    AppDatabase* database_;
    std::shared_ptr<TouchLog> touched_ = std::make_shared<TouchLog>();
    std::string suffix_;  // keeps this engine's SQL names apart from another's
    bool attached_ = false;

    std::unique_ptr<SearchIndex> index_;     // the index in use; null until ready
    std::unique_ptr<SearchIndex> building_;  // a new index taking in the changes it missed
    std::unique_ptr<SearchIndex::Builder> builder_;
    std::uint64_t generation_ = 0;  // of the build under way; a newer build drops an older one
    bool buildRunning_ = false;
    int failedBuilds_ = 0;
    std::int64_t cursor_ = 0;
    bool cursorStarted_ = false;
    std::vector<std::string> missed_;  // touched since the running build began reading
    std::chrono::nanoseconds lastApplyTime_{0};
    std::size_t lastApplyCount_ = 0;
};

}  // namespace savdix
