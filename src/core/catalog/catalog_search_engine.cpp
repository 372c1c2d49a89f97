#include "core/catalog/catalog_search_engine.h"

#include "core/catalog/product_row.h"
#include "core/catalog/search_key.h"
#include "core/common/background_priority.h"
#include "core/db/row_json.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <SQLiteCpp/Column.h>

#include <sqlite3.h>

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>

namespace savdix {

namespace {

// Products taken in per call after a build, from the changes it missed: a call waits a few
// milliseconds for them at most, and answers with SQL until all are in.
constexpr std::size_t replayBatch = 4096;
// More touched products than this are followed by a new build rather than by reading each
// product again on the worker.
constexpr std::size_t rebuildAfterTouched = 50000;
// Builds that fail one after the other before the engine gives up and leaves the work to SQL.
constexpr int maxFailedBuilds = 3;

constexpr const char* rowColumns =
    "rowid, id, name, barcode, sku, category_id, stock, track_stock, is_active";

// How SQL compares these columns with numbers: only a number equals 1 or orders against 0 and 5.
double numberOr(const SQLite::Column& column, double otherwise) {
    const int type = column.getType();
    return type == SQLite::INTEGER || type == SQLite::FLOAT ? column.getDouble() : otherwise;
}

std::string textOrEmpty(const SQLite::Column& column) {
    return column.isNull() ? std::string() : column.getString();
}

// Null when the row has no id, which no product record can be read from.
std::optional<SearchIndex::Row> rowOf(const SQLite::Statement& statement) {
    if (statement.getColumn(1).isNull()) {
        return std::nullopt;
    }
    SearchIndex::Row row;
    row.rowid = statement.getColumn(0).getInt64();
    row.id = statement.getColumn(1).getString();
    row.name = textOrEmpty(statement.getColumn(2));
    row.barcode = textOrEmpty(statement.getColumn(3));
    row.sku = textOrEmpty(statement.getColumn(4));
    if (!statement.getColumn(5).isNull()) {
        row.categoryId = statement.getColumn(5).getString();
    }
    row.stock = numberOr(statement.getColumn(6), std::numeric_limits<double>::quiet_NaN());
    row.tracked = numberOr(statement.getColumn(7), 0) == 1;
    row.active = numberOr(statement.getColumn(8), 0) == 1;
    return row;
}

void noteTouched(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* log = static_cast<std::shared_ptr<CatalogSearchEngine::TouchLog>*>(
        sqlite3_user_data(context));
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        return;
    }
    auto& touched = **log;
    if (touched.overflowed) {
        return;
    }
    if (touched.ids.size() >= CatalogSearchEngine::TouchLog::limit) {
        touched.ids.clear();
        touched.ids.shrink_to_fit();
        touched.overflowed = true;
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    touched.ids.emplace_back(text, static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
}

void forgetLog(void* log) {
    delete static_cast<std::shared_ptr<CatalogSearchEngine::TouchLog>*>(log);
}

// Holds one read transaction over a call's statements. Outside a transaction each statement
// takes and drops the file's shared lock (fcntl calls and a stat each time): reading the 300
// rows of an answer one by one spent three quarters of its time on that. Inside a transaction
// its caller already holds, it does nothing.
class ReadTransaction {
public:
    explicit ReadTransaction(SQLite::Database& db)
        : handle_(db.getHandle()), own_(sqlite3_get_autocommit(handle_) != 0) {
        if (own_) {
            db.exec("BEGIN");
        }
    }
    ~ReadTransaction() {
        if (own_ && sqlite3_get_autocommit(handle_) == 0) {
            // Nothing was written: ending it either way only lets the snapshot go.
            sqlite3_exec(handle_, "COMMIT", nullptr, nullptr, nullptr);
        }
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    sqlite3* handle_;
    bool own_;
};

void sortUnique(std::vector<std::string>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

}  // namespace

// What a build thread hands over; the thread holds nothing else, so nobody waits for it.
struct CatalogSearchEngine::Build {
    std::mutex mutex;
    bool finished = false;
    std::unique_ptr<SearchIndex> index;  // null when the build failed
};

CatalogSearchEngine::CatalogSearchEngine(std::string databaseFile)
    : databaseFile_(std::move(databaseFile)) {
    static std::atomic<int> serial{0};
    suffix_ = std::to_string(++serial);
}

CatalogSearchEngine::~CatalogSearchEngine() = default;

bool CatalogSearchEngine::attach(SQLite::Database& db) {
    const std::string function = "savdix_product_touched_" + suffix_;
    const int created = sqlite3_create_function_v2(
        db.getHandle(), function.c_str(), 1, SQLITE_UTF8, new std::shared_ptr<TouchLog>(touched_),
        &noteTouched, nullptr, nullptr, &forgetLog);
    if (created != SQLITE_OK) {
        return false;
    }
    const std::string call = "SELECT " + function;
    db.exec("CREATE TEMP TRIGGER IF NOT EXISTS savdix_search_insert_" + suffix_ +
            " AFTER INSERT ON main.products BEGIN " + call + "(new.id); END");
    db.exec("CREATE TEMP TRIGGER IF NOT EXISTS savdix_search_delete_" + suffix_ +
            " AFTER DELETE ON main.products BEGIN " + call + "(old.id); END");
    db.exec("CREATE TEMP TRIGGER IF NOT EXISTS savdix_search_update_" + suffix_ +
            " AFTER UPDATE OF id, name, barcode, sku, category_id, stock, track_stock, "
            "is_active ON main.products BEGIN " +
            call + "(old.id); " + call + "(new.id); END");
    return true;
}

void CatalogSearchEngine::catchUp(SQLite::Database& db) noexcept {
    try {
        if (attachedTo_ != db.getHandle()) {
            // A connection of its own (the first, or one opened again) may have missed
            // changes: follow it from now on and build anew.
            dropIndex();
            touched_->ids.clear();
            touched_->overflowed = false;
            if (failedBuilds_ >= maxFailedBuilds || !attach(db)) {
                ++failedBuilds_;
                return;
            }
            attachedTo_ = db.getHandle();
            startBuild();
            return;
        }
        const ReadTransaction read(db);
        takeChanges(db);
        takeFinishedBuild(db);
        if (index_ && !build_ && !building_ &&
            index_->tailSize() > std::max<std::size_t>(20000, index_->baseSize() / 16)) {
            // Every search scans the tail: fold it into a new base.
            startBuild();
        }
    } catch (const std::exception& e) {
        qWarning("The catalog search index lost step with the database: %s", e.what());
        dropIndex();
        ++failedBuilds_;
        if (failedBuilds_ < maxFailedBuilds) {
            startBuild();
        }
    }
}

void CatalogSearchEngine::dropIndex() {
    index_.reset();
    building_.reset();
    build_.reset();  // a thread still building finishes into nothing
    missed_.clear();
}

void CatalogSearchEngine::startBuild() {
    auto build = std::make_shared<Build>();
    build_ = build;
    missed_.clear();
    // The thread's read begins after this point, so whatever it cannot see was touched after
    // now and is in the log: it is read again before the index is used.
    std::thread([build, file = databaseFile_] {
        lowerThisThreadsPriority();
        std::unique_ptr<SearchIndex> index;
        try {
            SQLite::Database db(file, SQLite::OPEN_READONLY);
            db.setBusyTimeout(5000);
            SearchIndex::Builder builder;
            {
                SQLite::Transaction snapshot(db);
                SQLite::Statement select(db, std::string("SELECT ") + rowColumns + " FROM products");
                while (select.executeStep()) {
                    if (const auto row = rowOf(select)) {
                        builder.add(*row);
                    }
                }
            }
            index = builder.finish();
        } catch (const std::exception& e) {
            qWarning("Building the catalog search index failed: %s", e.what());
        }
        const std::lock_guard lock(build->mutex);
        build->index = std::move(index);
        build->finished = true;
    }).detach();
}

void CatalogSearchEngine::takeChanges(SQLite::Database& db) {
    TouchLog& log = *touched_;
    if (log.ids.empty() && !log.overflowed) {
        return;
    }
    std::vector<std::string> ids = std::move(log.ids);
    log.ids = {};
    const bool overflowed = log.overflowed;
    log.overflowed = false;
    if (overflowed || ids.size() > rebuildAfterTouched) {
        // Reading that much again would hold the worker for seconds: build anew instead.
        dropIndex();
        startBuild();
        return;
    }
    sortUnique(ids);
    if (build_ || building_) {
        // Reading a product twice is harmless, so duplicates stay until the build is taken.
        missed_.insert(missed_.end(), ids.begin(), ids.end());
    }
    if (index_) {
        const auto started = std::chrono::steady_clock::now();
        apply(db, *index_, ids);
        lastApplyTime_ = std::chrono::steady_clock::now() - started;
        lastApplyCount_ = ids.size();
    }
}

void CatalogSearchEngine::takeFinishedBuild(SQLite::Database& db) {
    if (build_) {
        std::unique_ptr<SearchIndex> built;
        {
            const std::lock_guard lock(build_->mutex);
            if (!build_->finished) {
                return;
            }
            built = std::move(build_->index);
        }
        build_.reset();
        if (!built) {
            ++failedBuilds_;
            if (failedBuilds_ < maxFailedBuilds) {
                startBuild();
            }
            return;
        }
        building_ = std::move(built);
        sortUnique(missed_);
    }
    if (!building_) {
        return;
    }
    const std::size_t take = std::min(replayBatch, missed_.size());
    const std::vector<std::string> batch(missed_.end() - static_cast<std::ptrdiff_t>(take),
                                         missed_.end());
    missed_.resize(missed_.size() - take);
    apply(db, *building_, batch);
    if (missed_.empty()) {
        index_ = std::move(building_);
        failedBuilds_ = 0;
    }
}

void CatalogSearchEngine::apply(SQLite::Database& db, SearchIndex& index,
                                const std::vector<std::string>& ids) {
    SQLite::Statement select(db, std::string("SELECT ") + rowColumns +
                                     " FROM products WHERE id = ?");
    for (const std::string& id : ids) {
        select.reset();
        select.bind(1, id);
        std::optional<SearchIndex::Row> row;
        if (select.executeStep()) {
            row = rowOf(select);
        }
        if (row) {
            index.upsert(*row);
        } else {
            index.remove(id);
        }
    }
}

bool CatalogSearchEngine::ready(SQLite::Database& db) {
    catchUp(db);
    return index_ != nullptr;
}

std::vector<Product> CatalogSearchEngine::readHits(SQLite::Database& db,
                                                   const std::vector<SearchIndex::Hit>& hits) {
    std::vector<Product> products;
    products.reserve(hits.size());
    SQLite::Statement select(db, "SELECT * FROM products WHERE rowid = ?");
    for (const auto& hit : hits) {
        select.reset();
        select.bind(1, static_cast<int64_t>(hit.rowid));
        if (select.executeStep()) {
            products.push_back(productFromRow(select));
        }
    }
    return products;
}

namespace {

SearchIndex::NameOf nameReader(SQLite::Database& db) {
    auto select =
        std::make_shared<SQLite::Statement>(db, "SELECT name FROM products WHERE rowid = ?");
    return [select](std::int64_t rowid) {
        select->reset();
        select->bind(1, static_cast<int64_t>(rowid));
        return select->executeStep() ? textOrEmpty(select->getColumn(0)) : std::string();
    };
}

}  // namespace

std::optional<std::vector<Product>> CatalogSearchEngine::search(SQLite::Database& db,
                                                                const std::string& text,
                                                                const CatalogFilter& filter,
                                                                int limit) {
    const ReadTransaction read(db);
    auto found = hits(db, text, filter, limit);
    if (!found) {
        return std::nullopt;
    }
    return readHits(db, *found);
}

std::optional<std::vector<SearchIndex::Hit>> CatalogSearchEngine::hits(SQLite::Database& db,
                                                                       const std::string& text,
                                                                       const CatalogFilter& filter,
                                                                       int limit) {
    if (!ready(db)) {
        return std::nullopt;
    }
    const ReadTransaction read(db);
    return index_->search(searchKey(text), filter, limit, nameReader(db));
}

std::optional<std::vector<Product>> CatalogSearchEngine::list(SQLite::Database& db,
                                                              const CatalogFilter& filter,
                                                              int limit) {
    if (!ready(db)) {
        return std::nullopt;
    }
    const ReadTransaction read(db);
    return readHits(db, index_->list(filter, limit, nameReader(db)));
}

std::optional<std::optional<Product>> CatalogSearchEngine::findByCode(
    SQLite::Database& db, const std::vector<std::string>& codes) {
    if (!ready(db)) {
        return std::nullopt;
    }
    const ReadTransaction read(db);
    SQLite::Statement select(db, "SELECT * FROM products WHERE rowid = ?");
    for (const std::string& code : codes) {
        if (code.empty()) {
            return std::nullopt;  // an empty code tells NULL from empty text: SQL answers it
        }
        for (const std::int64_t rowid : index_->withCodeKey(searchKey(code))) {
            select.reset();
            select.bind(1, static_cast<int64_t>(rowid));
            if (!select.executeStep()) {
                continue;
            }
            const auto row = rowToJson(select);
            const auto isCode = [&row, &codes](const char* column) {
                const auto& value = row[column];
                return value.is_string() &&
                       std::find(codes.begin(), codes.end(), value.get<std::string>()) != codes.end();
            };
            const auto& active = row["is_active"];
            if (active.is_number() && active.get<double>() == 1 &&
                (isCode("barcode") || isCode("sku"))) {
                return std::optional<Product>(Product::fromMap(row));
            }
        }
    }
    return std::optional<Product>();
}

std::optional<std::vector<std::pair<std::string, std::int64_t>>>
CatalogSearchEngine::categoryCounts(SQLite::Database& db) {
    if (!ready(db)) {
        return std::nullopt;
    }
    return index_->categoryCounts();
}

std::optional<std::int64_t> CatalogSearchEngine::activeCount(SQLite::Database& db) {
    if (!ready(db)) {
        return std::nullopt;
    }
    return index_->activeCount();
}

std::size_t CatalogSearchEngine::memoryBytes() const {
    return index_ ? index_->memoryBytes() : 0;
}

}  // namespace savdix
