#pragma once

#include "core/catalog/search_index.h"
#include "core/models/product.h"

#include <SQLiteCpp/Database.h>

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
// inserted, updated or deleted product, and before the engine answers anything, those products
// are read again and taken into the index. A rolled-back change is read back unchanged, so
// commits and rollbacks need no separate handling.
//
// The index is built in the background on a thread of its own, which reads the table through a
// read-only connection of its own (the write-ahead log lets it read while sales are written), so
// neither the UI thread nor the database worker waits for it. Products written meanwhile are
// read again before the index is used. Until then, and whenever it had to be dropped (a change of
// a very large part of the catalog at once, a failed read), the answers are absent and the
// callers use SQL. The first call starts the first build.
//
// Every member function runs on the database worker with its connection (the thread that owns
// the connection is the only one that may touch this object).
class CatalogSearchEngine {
public:
    // `databaseFile` is the file the worker's connection has open; the builds read it.
    explicit CatalogSearchEngine(std::string databaseFile);
    ~CatalogSearchEngine();
    CatalogSearchEngine(const CatalogSearchEngine&) = delete;
    CatalogSearchEngine& operator=(const CatalogSearchEngine&) = delete;

    // Takes in what changed since the last call, and a finished build; starts a build when none
    // is there. Every call below does this first.
    void catchUp(SQLite::Database& db) noexcept;
    bool ready(SQLite::Database& db);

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
    std::optional<std::vector<std::pair<std::string, std::int64_t>>> categoryCounts(
        SQLite::Database& db);
    std::optional<std::int64_t> activeCount(SQLite::Database& db);

    // Bytes held by the index; 0 while it is not ready.
    std::size_t memoryBytes() const;
    // How long the last catch-up took to take changes in, and how many products they were.
    std::chrono::nanoseconds lastApplyTime() const { return lastApplyTime_; }
    std::size_t lastApplyCount() const { return lastApplyCount_; }

    // What writes touched, filled by the connection's triggers. Shared with the connection,
    // which may outlive this object; bounded, so a connection without a reader keeps little.
    struct TouchLog {
        static constexpr std::size_t limit = 200000;
        std::vector<std::string> ids;
        bool overflowed = false;
    };

private:
    struct Build;

    bool attach(SQLite::Database& db);
    void startBuild();
    void dropIndex();
    void takeChanges(SQLite::Database& db);
    void takeFinishedBuild(SQLite::Database& db);
    // Reads each product again and takes it into `index`.
    void apply(SQLite::Database& db, SearchIndex& index, const std::vector<std::string>& ids);
    std::vector<Product> readHits(SQLite::Database& db, const std::vector<SearchIndex::Hit>& hits);

    std::string databaseFile_;
    std::string suffix_;  // keeps this engine's SQL names apart from another's
    const void* attachedTo_ = nullptr;  // the connection the triggers are on
    std::shared_ptr<TouchLog> touched_ = std::make_shared<TouchLog>();

    std::unique_ptr<SearchIndex> index_;     // the index in use; null until ready
    std::shared_ptr<Build> build_;           // a build in flight on its thread
    std::unique_ptr<SearchIndex> building_;  // a built index taking in what it missed
    std::vector<std::string> missed_;        // touched since the build began reading
    int failedBuilds_ = 0;
    std::chrono::nanoseconds lastApplyTime_{0};
    std::size_t lastApplyCount_ = 0;
};

}  // namespace savdix
