#include "core/catalog/catalog_search_engine.h"

#include "core/catalog/search_key.h"
#include "core/db/row_json.h"

#include <SQLiteCpp/Column.h>

#include <sqlite3.h>

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace savdix {

namespace {

// Rows read per job while building: a sale queued behind such a job waits a few milliseconds.
constexpr int buildChunk = 4096;
// Products taken in per job after the build, from the changes it missed.
constexpr std::size_t replayBatch = 4096;
// A single job that touched more products than this is followed by a new build rather than by
// reading each product again on the worker.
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

void sortUnique(std::vector<std::string>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

}  // namespace

std::shared_ptr<CatalogSearchEngine> CatalogSearchEngine::start(std::shared_ptr<AppDatabase> db) {
    std::shared_ptr<CatalogSearchEngine> engine(new CatalogSearchEngine(db));
    // Attaching installs the triggers and starts the first build on the worker; the empty job
    // opens the file if nothing else has yet.
    db->addObserver(engine);
    db->post([](SQLite::Database&) {});
    return engine;
}

CatalogSearchEngine::CatalogSearchEngine(std::shared_ptr<AppDatabase> db)
    : db_(db), database_(db.get()) {
    static std::atomic<int> serial{0};
    suffix_ = std::to_string(++serial);
}

CatalogSearchEngine::~CatalogSearchEngine() = default;

void CatalogSearchEngine::attached(SQLite::Database& db) noexcept {
    attached_ = false;
    try {
        const std::string function = "savdix_product_touched_" + suffix_;
        const int created = sqlite3_create_function_v2(
            db.getHandle(), function.c_str(), 1, SQLITE_UTF8,
            new std::shared_ptr<TouchLog>(touched_), &noteTouched, nullptr, nullptr, &forgetLog);
        if (created != SQLITE_OK) {
            return;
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
        attached_ = true;
    } catch (const std::exception& e) {
        qWarning("The catalog search index cannot follow the database: %s", e.what());
        return;
    }
    // A connection opened again may have missed changes: start over.
    dropIndex();
    failedBuilds_ = 0;
    startBuild();
}

void CatalogSearchEngine::dropIndex() noexcept {
    index_.reset();
    building_.reset();
    builder_.reset();
    buildRunning_ = false;
    missed_.clear();
}

void CatalogSearchEngine::startBuild() noexcept {
    if (!attached_ || failedBuilds_ >= maxFailedBuilds) {
        return;
    }
    ++generation_;
    buildRunning_ = true;
    building_.reset();
    builder_ = std::make_unique<SearchIndex::Builder>();
    cursorStarted_ = false;
    missed_.clear();
    std::weak_ptr<CatalogSearchEngine> weak = weak_from_this();
    const std::uint64_t generation = generation_;
    database_->post([weak, generation](SQLite::Database& connection) {
        if (const auto self = weak.lock()) {
            self->readChunk(connection, generation);
        }
    });
}

void CatalogSearchEngine::readChunk(SQLite::Database& db, std::uint64_t generation) {
    if (generation != generation_ || !builder_) {
        return;
    }
    int read = 0;
    try {
        SQLite::Statement select(db, std::string("SELECT ") + rowColumns +
                                         " FROM products" +
                                         (cursorStarted_ ? " WHERE rowid > ?" : "") +
                                         " ORDER BY rowid LIMIT " + std::to_string(buildChunk));
        if (cursorStarted_) {
            select.bind(1, static_cast<int64_t>(cursor_));
        }
        while (select.executeStep()) {
            ++read;
            cursor_ = select.getColumn(0).getInt64();
            cursorStarted_ = true;
            if (const auto row = rowOf(select)) {
                builder_->add(*row);
            }
        }
    } catch (const std::exception& e) {
        qWarning("Building the catalog search index failed: %s", e.what());
        ++failedBuilds_;
        dropIndex();
        return;
    }
    std::weak_ptr<CatalogSearchEngine> weak = weak_from_this();
    if (read == buildChunk) {
        database_->post([weak, generation](SQLite::Database& connection) {
            if (const auto self = weak.lock()) {
                self->readChunk(connection, generation);
            }
        });
        return;
    }
    // Every row is read: the sorting runs on a thread of its own, never on the worker. Nobody
    // waits for that thread (it holds no object alive but the rows), so no owner's end can
    // wait on it while it waits on the owner.
    auto builder = std::shared_ptr<SearchIndex::Builder>(std::move(builder_));
    std::weak_ptr<AppDatabase> weakDb = db_;
    std::thread([builder, weak, weakDb, generation] {
        // Carries the finished index across threads (a job must be copyable).
        auto index = std::make_shared<std::unique_ptr<SearchIndex>>();
        try {
            *index = builder->finish();
        } catch (const std::exception& e) {
            qWarning("Building the catalog search index failed: %s", e.what());
        }
        if (const auto db = weakDb.lock()) {
            db->post([weak, generation, index](SQLite::Database& connection) {
                const auto self = weak.lock();
                if (!self || generation != self->generation_) {
                    return;
                }
                if (!*index) {
                    ++self->failedBuilds_;
                    self->buildRunning_ = false;
                    return;
                }
                self->install(generation, std::move(*index));
                self->replayChunk(connection, generation);
            });
        }
    }).detach();
}

void CatalogSearchEngine::install(std::uint64_t generation, std::unique_ptr<SearchIndex> index) {
    if (generation != generation_) {
        return;
    }
    building_ = std::move(index);
    sortUnique(missed_);
}

void CatalogSearchEngine::replayChunk(SQLite::Database& db, std::uint64_t generation) {
    if (generation != generation_ || !building_) {
        return;
    }
    try {
        std::vector<std::string> batch;
        const std::size_t take = std::min(replayBatch, missed_.size());
        batch.assign(std::make_move_iterator(missed_.end() - static_cast<std::ptrdiff_t>(take)),
                     std::make_move_iterator(missed_.end()));
        missed_.resize(missed_.size() - take);
        apply(db, *building_, batch);
    } catch (const std::exception& e) {
        qWarning("Building the catalog search index failed: %s", e.what());
        ++failedBuilds_;
        building_.reset();
        buildRunning_ = false;
        return;
    }
    if (missed_.empty()) {
        index_ = std::move(building_);
        buildRunning_ = false;
        failedBuilds_ = 0;
        return;
    }
    std::weak_ptr<CatalogSearchEngine> weak = weak_from_this();
    database_->post([weak, generation](SQLite::Database& connection) {
        if (const auto self = weak.lock()) {
            self->replayChunk(connection, generation);
        }
    });
}

void CatalogSearchEngine::jobFinished(SQLite::Database& db) noexcept {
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
    if (buildRunning_) {
        // Reading a product twice is harmless, so duplicates stay until the install sorts.
        missed_.insert(missed_.end(), ids.begin(), ids.end());
    }
    if (!index_) {
        if (!buildRunning_) {
            startBuild();
        }
        return;
    }
    try {
        const auto started = std::chrono::steady_clock::now();
        sortUnique(ids);
        apply(db, *index_, ids);
        lastApplyTime_ = std::chrono::steady_clock::now() - started;
        lastApplyCount_ = ids.size();
    } catch (const std::exception& e) {
        qWarning("The catalog search index lost step with the database: %s", e.what());
        dropIndex();
        startBuild();
        return;
    }
    if (!buildRunning_ && index_->tailSize() > std::max<std::size_t>(20000, index_->baseSize() / 16)) {
        // The tail is scanned by every search: fold it into a new base.
        startBuild();
    }
}

void CatalogSearchEngine::apply(SQLite::Database& db, SearchIndex& index,
                                std::vector<std::string>& ids) {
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

std::vector<Product> CatalogSearchEngine::readHits(SQLite::Database& db,
                                                   const std::vector<SearchIndex::Hit>& hits) {
    std::vector<Product> products;
    products.reserve(hits.size());
    SQLite::Statement select(db, "SELECT * FROM products WHERE rowid = ?");
    for (const auto& hit : hits) {
        select.reset();
        select.bind(1, static_cast<int64_t>(hit.rowid));
        if (select.executeStep()) {
            products.push_back(Product::fromMap(rowToJson(select)));
        }
    }
    return products;
}

SearchIndex::NameOf CatalogSearchEngine::nameReader(SQLite::Database& db) {
    auto select = std::make_shared<SQLite::Statement>(db, "SELECT name FROM products WHERE rowid = ?");
    return [select](std::int64_t rowid) {
        select->reset();
        select->bind(1, static_cast<int64_t>(rowid));
        return select->executeStep() ? textOrEmpty(select->getColumn(0)) : std::string();
    };
}

std::optional<std::vector<Product>> CatalogSearchEngine::search(SQLite::Database& db,
                                                                const std::string& text,
                                                                const CatalogFilter& filter,
                                                                int limit) {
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
    if (!index_) {
        return std::nullopt;
    }
    return index_->search(searchKey(text), filter, limit, nameReader(db));
}

std::optional<std::vector<Product>> CatalogSearchEngine::list(SQLite::Database& db,
                                                              const CatalogFilter& filter,
                                                              int limit) {
    if (!index_) {
        return std::nullopt;
    }
    return readHits(db, index_->list(filter, limit, nameReader(db)));
}

std::optional<std::optional<Product>> CatalogSearchEngine::findByCode(
    SQLite::Database& db, const std::vector<std::string>& codes) {
    if (!index_) {
        return std::nullopt;
    }
    SQLite::Statement select(db, "SELECT * FROM products WHERE rowid = ?");
    for (const std::string& code : codes) {
        if (code.empty()) {
            return std::nullopt;  // an empty code is NULL-sensitive: SQL answers it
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
CatalogSearchEngine::categoryCounts() const {
    if (!index_) {
        return std::nullopt;
    }
    return index_->categoryCounts();
}

std::optional<std::int64_t> CatalogSearchEngine::activeCount() const {
    if (!index_) {
        return std::nullopt;
    }
    return index_->activeCount();
}

std::size_t CatalogSearchEngine::memoryBytes() const {
    return index_ ? index_->memoryBytes() : 0;
}

}  // namespace savdix
