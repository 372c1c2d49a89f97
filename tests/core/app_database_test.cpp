/*
 * Exercises AppDatabase, the till's local SQLite store, on files in temporary directories. It
 * covers schema creation, every upgrade from the first released layout, connection settings,
 * write-ahead log limits, the key-value table, the sync sequence counter and the worker that runs
 * jobs. Tests call run, getKv, setKv and nextSequence without calling open first, so the first
 * such call opens the file. Results are checked either through the job's own connection or, after
 * the object is destroyed, through a separate read-only connection. writeVersionOneFile builds an
 * old file by hand so the upgrade path runs over real rows.
 */
#include "core/db/app_database.h"
#include "core/db/schema.h"
#include "testkit/await.h"
#include "testkit/temp_dir.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <QCoroTask>

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <set>
#include <tuple>
#include <string>
#include <vector>

using savdix::AppDatabase;
using savdix::DbError;
using savdix::testkit::await;

namespace {

using Columns = std::vector<std::string>;

Columns columnsOf(SQLite::Database& db, const std::string& table) {
    Columns names;
    SQLite::Statement info(db, "SELECT name FROM pragma_table_info(?)");
    info.bind(1, table);
    while (info.executeStep()) {
        names.push_back(info.getColumn(0).getString());
    }
    return names;
}

std::set<std::string> objectsOf(SQLite::Database& db, const std::string& type) {
    std::set<std::string> names;
    // Names starting with sqlite_ belong to the engine's own objects, such as automatic indexes
    // for TEXT primary keys. They are left out so that only the schema's declared objects count.
    SQLite::Statement query(db, "SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%'");
    query.bind(1, type);
    while (query.executeStep()) {
        names.insert(query.getColumn(0).getString());
    }
    return names;
}

// user_version holds the schema version that the upgrade steps read and write.
int userVersion(SQLite::Database& db) { return db.execAndGet("PRAGMA user_version").getInt(); }

// The schema as the first released version of the till wrote it.
void writeVersionOneFile(const QString& path) {
    // This layout has no customers, shifts, favorites or categories tables. sync_sequence is
    // seeded with 41 so the upgrade can be seen to keep existing rows.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(R"(CREATE TABLE products (id TEXT PRIMARY KEY, name TEXT NOT NULL, barcode TEXT,
        sku TEXT, mxik TEXT, unit TEXT DEFAULT 'pcs', is_weighted INTEGER DEFAULT 0,
        selling_price REAL DEFAULT 0, cost_price REAL DEFAULT 0, vat_rate REAL DEFAULT 12,
        stock REAL DEFAULT 0, is_active INTEGER DEFAULT 1, updated_at TEXT))");
    db.exec("CREATE INDEX idx_products_barcode ON products(barcode)");
    db.exec(R"(CREATE TABLE sales (id TEXT PRIMARY KEY, branch_id TEXT NOT NULL,
        terminal_id TEXT NOT NULL, shift_id TEXT, cashier_id TEXT NOT NULL, customer_id TEXT,
        receipt_number TEXT, type TEXT DEFAULT 'sale', refund_of TEXT, subtotal REAL DEFAULT 0,
        discount_total REAL DEFAULT 0, vat_total REAL DEFAULT 0, total REAL DEFAULT 0,
        status TEXT DEFAULT 'completed', sync_status TEXT DEFAULT 'local',
        fiscal_status TEXT DEFAULT 'pending', fiscal_sign TEXT, fiscal_qr TEXT,
        sold_at TEXT NOT NULL, synced_at TEXT))");
    db.exec(R"(CREATE TABLE sale_items (id TEXT PRIMARY KEY, sale_id TEXT NOT NULL,
        product_id TEXT NOT NULL, name TEXT NOT NULL, barcode TEXT, mxik TEXT,
        quantity REAL NOT NULL, unit_price REAL NOT NULL, cost_price REAL DEFAULT 0,
        discount REAL DEFAULT 0, vat_rate REAL DEFAULT 12, vat_amount REAL DEFAULT 0,
        line_total REAL NOT NULL, mark_code TEXT,
        FOREIGN KEY (sale_id) REFERENCES sales(id) ON DELETE CASCADE))");
    db.exec(R"(CREATE TABLE payments (id TEXT PRIMARY KEY, sale_id TEXT NOT NULL,
        method TEXT NOT NULL, amount REAL NOT NULL, tendered REAL, change REAL DEFAULT 0,
        reference TEXT, FOREIGN KEY (sale_id) REFERENCES sales(id) ON DELETE CASCADE))");
    db.exec(R"(CREATE TABLE sync_queue (event_uid TEXT PRIMARY KEY, sequence INTEGER NOT NULL,
        entity_type TEXT NOT NULL, entity_id TEXT NOT NULL, operation TEXT NOT NULL,
        payload TEXT NOT NULL, status TEXT DEFAULT 'pending', attempts INTEGER DEFAULT 0,
        last_error TEXT, created_at TEXT NOT NULL))");
    db.exec("CREATE TABLE kv_store (key TEXT PRIMARY KEY, value TEXT)");
    db.exec("INSERT INTO kv_store VALUES ('sync_sequence', '41')");
    // Version 1 makes the next open run every upgrade step up to the current version.
    db.exec("PRAGMA user_version = 1");
}

class AppDatabaseTest : public ::testing::Test {
protected:
    // Each test gets its own directory, so no file from one test reaches another.
    savdix::testkit::TempDir dir;
    QString path = dir.file("savdix_cashier.db");

    // Inspects the file with a connection of its own, after the database object let go of it.
    template <typename Fn>
    void inspect(Fn fn) {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        fn(db);
    }
};

TEST_F(AppDatabaseTest, NewFileHasEveryTableWithItsColumnsInOrder) {
    {
        // Scoped so the database is destroyed and the file released before inspect opens it.
        AppDatabase database(path);
        await(database.open());
    }
    const std::vector<std::pair<std::string, Columns>> expected = {
        {"products", {"id", "name", "barcode", "sku", "mxik", "unit", "is_weighted", "selling_price",
                      "discount_percent", "cost_price", "vat_rate", "stock", "track_stock",
                      "category_id", "image_url", "is_active", "updated_at"}},
        {"categories", {"id", "name"}},
        {"sales", {"id", "branch_id", "terminal_id", "shift_id", "cashier_id", "cashier_code",
                   "customer_id", "receipt_number", "type", "refund_of", "subtotal",
                   "discount_total", "vat_total", "total", "status", "sync_status",
                   "fiscal_status", "fiscal_sign", "fiscal_qr", "sold_at", "synced_at"}},
        {"sale_items", {"id", "sale_id", "product_id", "name", "barcode", "mxik", "quantity",
                        "unit_price", "cost_price", "discount", "vat_rate", "vat_amount",
                        "line_total", "mark_code"}},
        {"payments", {"id", "sale_id", "method", "amount", "tendered", "change", "reference", "provider"}},
        {"shifts", {"id", "branch_id", "terminal_id", "user_id", "opening_cash", "closing_cash",
                    "status", "opened_at", "closed_at", "sync_status"}},
        {"sync_queue", {"event_uid", "sequence", "entity_type", "entity_id", "operation", "payload",
                        "status", "attempts", "last_error", "next_attempt_at", "created_at"}},
        {"kv_store", {"key", "value"}},
        {"customers", {"id", "name", "phone", "card_code", "branch_id", "debt_balance", "updated_at"}},
        {"favorites", {"product_id", "branch_id", "created_at"}},
    };
    inspect([&](SQLite::Database& db) {
        // A new file is written at the current version 11, with exactly the ten listed tables, and
        // every column list must match in order.
        EXPECT_EQ(userVersion(db), 11);
        EXPECT_EQ(objectsOf(db, "table").size(), expected.size());
        for (const auto& [table, columns] : expected) {
            EXPECT_EQ(columnsOf(db, table), columns) << table;
        }
        // Eight indexes, four of them on sale history.
        EXPECT_EQ(objectsOf(db, "index"),
                  (std::set<std::string>{"idx_products_barcode", "idx_sales_sync",
                                         "idx_queue_status", "idx_customers_name",
                                         "idx_sale_items_sale", "idx_payments_sale",
                                         "idx_sales_refund_of", "idx_sales_sold_at"}));
    });
    // Defaults that later code relies on when it leaves columns out.
    AppDatabase database(path);
    // Only the two required columns are given, so each value read back is a column default.
    await(database.run([](SQLite::Database& db) {
        db.exec("INSERT INTO products (id, name) VALUES ('p', 'Non')");
        SQLite::Statement row(db, "SELECT unit, vat_rate, track_stock, is_active, discount_percent FROM products");
        ASSERT_TRUE(row.executeStep());
        EXPECT_EQ(row.getColumn(0).getString(), "pcs");
        EXPECT_EQ(row.getColumn(1).getDouble(), 12.0);
        EXPECT_EQ(row.getColumn(2).getInt(), 1);
        EXPECT_EQ(row.getColumn(3).getInt(), 1);
        EXPECT_EQ(row.getColumn(4).getDouble(), 0.0);
    }));
}

TEST_F(AppDatabaseTest, VersionOneFileIsUpgradedThroughEveryStepAndKeepsItsData) {
    // The file exists before AppDatabase sees it, so the first call upgrades it from version 1.
    writeVersionOneFile(path);
    {
        AppDatabase database(path);
        // The seeded counter survives the upgrade unchanged.
        EXPECT_EQ(await(database.getKv("sync_sequence")), QString("41"));
    }
    inspect([&](SQLite::Database& db) {
        EXPECT_EQ(userVersion(db), 11);
        // Added columns come after the ones the table already had.
        EXPECT_EQ(columnsOf(db, "customers"),
                  (Columns{"id", "name", "phone", "card_code", "debt_balance", "updated_at", "branch_id"}));
        // The version-one products columns come first, then track_stock, category_id and
        // image_url, with discount_percent last.
        EXPECT_EQ(columnsOf(db, "products"),
                  (Columns{"id", "name", "barcode", "sku", "mxik", "unit", "is_weighted",
                           "selling_price", "cost_price", "vat_rate", "stock", "is_active",
                           "updated_at", "track_stock", "category_id", "image_url", "discount_percent"}));
        // sales had 20 columns in version 1 (positions 0 to 19), so the first added column sits at
        // position 20.
        EXPECT_EQ(columnsOf(db, "sales")[20], "cashier_code");
        EXPECT_EQ(columnsOf(db, "sync_queue").back(), "next_attempt_at");
        EXPECT_EQ(columnsOf(db, "payments").back(), "provider");
        EXPECT_EQ(columnsOf(db, "favorites"), (Columns{"product_id", "branch_id", "created_at"}));
        EXPECT_EQ(columnsOf(db, "categories"), (Columns{"id", "name"}));
        EXPECT_TRUE(objectsOf(db, "index").count("idx_customers_name"));
        // An old file gets the history indexes too, without a new version number.
        for (const char* index : {"idx_sale_items_sale", "idx_payments_sale",
                                  "idx_sales_refund_of", "idx_sales_sold_at"}) {
            EXPECT_TRUE(objectsOf(db, "index").count(index)) << index;
        }
    });
}

TEST_F(AppDatabaseTest, TheLogIsCutBackWhenItStartsAgain) {
    AppDatabase database(path);
    // journal_size_limit is a per-connection setting, so reading it on the job's connection shows
    // the limit was applied when the file was opened.
    const auto limit = await(database.run([](SQLite::Database& db) {
        return db.execAndGet("PRAGMA journal_size_limit").getInt64();
    }));
    EXPECT_EQ(limit, savdix::schema::logSizeLimitBytes);
}

TEST_F(AppDatabaseTest, UpgradeStepsToleratePresentColumnsOnlyWhereGuarded) {
    enum class Base { versionOne, current };
    struct Case {
        const char* name;
        Base base;
        std::vector<const char*> setup;
        int version;
        bool opens;
    };
    // Each case lowers user_version so that open treats the file as older and replays the later
    // steps over what is already there. The setup SQL adds or removes the column a step would
    // touch.
    const std::vector<Case> cases = {
        // Version 10 runs only step 11, whose column may already be there.
        {"v10 with discount_percent present", Base::current, {}, 10, true},
        {"v10 without discount_percent", Base::current,
         {"ALTER TABLE products DROP COLUMN discount_percent"}, 10, true},
        // Step 5 is guarded.
        {"v4 with customers.branch_id present", Base::current, {}, 4, true},
        // Step 4 is not: a column that is already there fails the whole open, and step 3's
        // table, made earlier in the same transaction, is rolled back with it.
        {"v3 with next_attempt_at present", Base::versionOne,
         {"ALTER TABLE sync_queue ADD COLUMN next_attempt_at TEXT"}, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        savdix::testkit::TempDir caseDir;
        const QString file = caseDir.file("case.db");
        // A version-one base lacks the later tables. A current base is made by schema::create
        // before the version is lowered.
        if (c.base == Base::versionOne) {
            writeVersionOneFile(file);
        }
        {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            if (c.base == Base::current) {
                savdix::schema::create(db);
            }
            for (const char* sql : c.setup) {
                db.exec(sql);
            }
            // The version is set after the setup SQL, and the connection closes at the end of the
            // block before AppDatabase opens the file.
            db.exec("PRAGMA user_version = " + std::to_string(c.version));
        }
        AppDatabase database(file);
        if (c.opens) {
            EXPECT_NO_THROW(await(database.open()));
        } else {
            EXPECT_THROW(await(database.open()), DbError);
        }
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
        // A failed open leaves the lowered version in place, while a successful one reaches 11.
        EXPECT_EQ(userVersion(db), c.opens ? 11 : c.version);
        if (c.opens) {
            const auto columns = columnsOf(db, "products");
            // Whether step 11 added discount_percent or found it already there, the column appears
            // exactly once.
            EXPECT_EQ(std::count(columns.begin(), columns.end(), "discount_percent"), 1);
        } else {
            // The absent customers table shows that the failed open rolled back every step it had
            // run.
            EXPECT_FALSE(objectsOf(db, "table").count("customers"));
        }
    }
}

TEST_F(AppDatabaseTest, NewerFileOpensWithoutStepsAndIsMarkedCurrent) {
    {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE kv_store (key TEXT PRIMARY KEY, value TEXT)");
        // Version 12 is above the current 11, so the open must run no steps and create no tables.
        db.exec("PRAGMA user_version = 12");
    }
    {
        AppDatabase database(path);
        await(database.setKv("k", "v"));
    }
    inspect([&](SQLite::Database& db) {
        // Afterwards the version reads 11, and kv_store is still the only table.
        EXPECT_EQ(userVersion(db), 11);
        EXPECT_EQ(objectsOf(db, "table"), std::set<std::string>{"kv_store"});
    });
}

TEST_F(AppDatabaseTest, FailedOpenIsRetriedByTheNextCall) {
    // A folder where the file should be makes the open fail until it is removed.
    ASSERT_TRUE(QDir().mkpath(path));
    AppDatabase database(path);
    // The failure arrives as DbError, and the database is left unopened rather than stuck in the
    // failed state.
    EXPECT_THROW(await(database.open()), DbError);
    ASSERT_TRUE(QDir(path).removeRecursively());
    EXPECT_NO_THROW(await(database.open()));
    // The retried open succeeded on a new file, so the counter starts at 1.
    EXPECT_EQ(await(database.nextSequence()), 1);
}

TEST_F(AppDatabaseTest, ConnectionSettingsHoldOnEveryOpen) {
    AppDatabase database(path);
    // The cascade test below relies on foreign keys being on. Journal mode and disk sync are read
    // on the same connection that jobs get.
    const auto settings = await(database.run([](SQLite::Database& db) {
        return std::make_tuple(db.execAndGet("PRAGMA foreign_keys").getInt(),
                               db.execAndGet("PRAGMA journal_mode").getString(),
                               db.execAndGet("PRAGMA synchronous").getInt());
    }));
    EXPECT_EQ(std::get<0>(settings), 1);
    EXPECT_EQ(std::get<1>(settings), "wal");
    EXPECT_EQ(std::get<2>(settings), 2);  // FULL
}

// The counter's commit skips the disk sync; every commit after it must sync again.
TEST_F(AppDatabaseTest, CommitsAfterTakingASequenceNumberAreSyncedAgain) {
    AppDatabase database(path);
    auto synchronous = [&database] {
        return await(database.run([](SQLite::Database& db) { return db.execAndGet("PRAGMA synchronous").getInt(); }));
    };
    // Reading 2 after the counter's commit shows that the full sync setting was put back.
    EXPECT_EQ(await(database.nextSequence()), 1);
    EXPECT_EQ(synchronous(), 2);
    // A damaged counter makes nextSequence throw, and the sync setting must be restored on that
    // failing path as well.
    await(database.setKv("sync_sequence", "damaged"));
    EXPECT_THROW(await(database.nextSequence()), DbError);
    EXPECT_EQ(synchronous(), 2);
}

TEST_F(AppDatabaseTest, LongRunsOfCommitsKeepTheLogShortWithCheckpointsOffTheWorker) {
    // Limits small enough that 300 commits cross the background threshold many times over.
    const savdix::WalLimits limits{.backgroundAfterPages = 40,
                                   .requestEveryPages = 10,
                                   .finishInlineBelowPages = 8,
                                   .inlineAfterPages = 400};
    AppDatabase database(path, limits);
    await(database.run([](SQLite::Database& db) { db.exec("CREATE TABLE blobs (b BLOB)"); }));
    constexpr int commits = 300;  // about four pages each: far past SQLite's own limit of 1000
    // Every insert is its own run and so its own commit.
    for (int i = 0; i < commits; ++i) {
        await(database.run([](SQLite::Database& db) { db.exec("INSERT INTO blobs VALUES (randomblob(12000))"); }));
    }
    // At least one checkpoint must have run on the background thread rather than inside a commit.
    EXPECT_GE(database.backgroundCheckpoints(), 1);

    // Size of the WAL file header in SQLite's format.
    constexpr qint64 headerBytes = 32;
    // Each frame is a 24-byte frame header followed by one 4096-byte page.
    constexpr qint64 frameBytes = 24 + 4096;
    const qint64 longestCommitPages = 8;
    // While the thread's round holds the checkpoint lock, a commit's own checkpoint is busy and
    // the log grows on: a loaded machine lets a few commits through before the round ends.
    const qint64 commitsDuringARound = 8;
    // Worked bound: 32 + (400 + 8 × 8) × 4120 = 32 + 464 × 4120 = 1911712 bytes. That is well
    // under the roughly 300 × 4 × 4120 = 4944000 bytes an unchecked log would reach.
    EXPECT_LE(QFileInfo(path + "-wal").size(),
              headerBytes + (limits.inlineAfterPages + commitsDuringARound * longestCommitPages) * frameBytes);
    // Checkpointing must lose no rows: all 300 are present.
    EXPECT_EQ(await(database.run([](SQLite::Database& db) { return db.execAndGet("SELECT count(*) FROM blobs").getInt(); })),
              commits);
}

TEST_F(AppDatabaseTest, DeletingASaleDeletesItsLinesAndPayments) {
    AppDatabase database(path);
    // The cascade below works only because foreign keys are on for this connection.
    const auto remaining = await(database.run([](SQLite::Database& db) {
        db.exec("INSERT INTO sales (id, branch_id, terminal_id, cashier_id, sold_at) VALUES ('s1','b','t','c','2026-01-01')");
        db.exec("INSERT INTO sales (id, branch_id, terminal_id, cashier_id, sold_at) VALUES ('s2','b','t','c','2026-01-01')");
        db.exec("INSERT INTO sale_items (id, sale_id, product_id, name, quantity, unit_price, line_total) VALUES ('i1','s1','p','Non',1,5000,5000)");
        db.exec("INSERT INTO sale_items (id, sale_id, product_id, name, quantity, unit_price, line_total) VALUES ('i2','s2','p','Non',1,5000,5000)");
        db.exec("INSERT INTO payments (id, sale_id, method, amount) VALUES ('pay1','s1','cash',5000)");
        db.exec("DELETE FROM sales WHERE id = 's1'");
        return std::make_pair(db.execAndGet("SELECT count(*) FROM sale_items").getInt(),
                              db.execAndGet("SELECT count(*) FROM payments").getInt());
    }));
    // s1's line and payment are removed by the cascade, while s2's line stays, giving (1, 0).
    EXPECT_EQ(remaining, std::make_pair(1, 0));
}

TEST_F(AppDatabaseTest, KeyValueRowsReadBackAndReplace) {
    AppDatabase database(path);
    // A key that was never set reads as nullopt.
    EXPECT_EQ(await(database.getKv("missing")), std::nullopt);
    await(database.setKv("parked_carts_u1", "[1]"));
    // The second set replaces the first, and the count query below shows there is still only one
    // row for the key.
    await(database.setKv("parked_carts_u1", "[2]"));
    EXPECT_EQ(await(database.getKv("parked_carts_u1")), QString("[2]"));
    EXPECT_EQ(await(database.run([](SQLite::Database& db) {
                  return db.execAndGet("SELECT count(*) FROM kv_store WHERE key = 'parked_carts_u1'").getInt();
              })),
              1);
    // A row whose value is NULL reads the same as a missing key.
    await(database.run([](SQLite::Database& db) { db.exec("INSERT INTO kv_store VALUES ('null', NULL)"); }));
    EXPECT_EQ(await(database.getKv("null")), std::nullopt);
}

TEST_F(AppDatabaseTest, SequenceCountsUpFromOneAndRefusesDamagedValues) {
    AppDatabase database(path);
    EXPECT_EQ(await(database.nextSequence()), 1);
    EXPECT_EQ(await(database.nextSequence()), 2);
    EXPECT_EQ(await(database.nextSequence()), 3);
    // The counter lives in kv_store as text, so getKv reads it back.
    EXPECT_EQ(await(database.getKv("sync_sequence")), QString("3"));

    // Each of these stored values is refused: a trailing letter, empty text, a leading space, a
    // fraction and a hex prefix.
    for (const char* damaged : {"12a", "", " 7", "1.5", "0x10"}) {
        SCOPED_TRACE(damaged);
        await(database.setKv("sync_sequence", damaged));
        EXPECT_THROW(await(database.nextSequence()), DbError);
        EXPECT_EQ(await(database.getKv("sync_sequence")), QString(damaged));  // nothing written
    }
    await(database.setKv("sync_sequence", "99"));
    // A valid value resumes the count from where it stands: 99 gives 100.
    EXPECT_EQ(await(database.nextSequence()), 100);
}

// Collects the answers in the order they were asked for.
QCoro::Task<std::vector<qint64>> takeSequences(AppDatabase& database, int count) {
    std::vector<QCoro::Task<qint64>> pending;
    for (int i = 0; i < count; ++i) {
        pending.push_back(database.nextSequence());  // all asked before any is awaited
    }
    std::vector<qint64> numbers;
    for (auto& task : pending) {
        numbers.push_back(co_await std::move(task));
    }
    co_return numbers;
}

TEST_F(AppDatabaseTest, CallersAskingAtOnceShareOneOpenAndGetDistinctNumbers) {
    AppDatabase database(path);
    // Fifty distinct numbers running from 1 to 50 mean that none was repeated or skipped while the
    // first call was still opening the file.
    const auto numbers = await(takeSequences(database, 50));
    std::set<qint64> distinct(numbers.begin(), numbers.end());
    EXPECT_EQ(distinct.size(), 50u);
    EXPECT_EQ(*distinct.begin(), 1);
    EXPECT_EQ(*distinct.rbegin(), 50);
}

TEST_F(AppDatabaseTest, ResultsResumeOnTheCallersThreadAndJobsRunInOrder) {
    AppDatabase database(path);
    const auto* caller = QThread::currentThread();
    std::vector<int> order;
    // Each job records its order, and the first also reports the thread it ran on.
    auto first = database.run([&](SQLite::Database&) { order.push_back(1); return QThread::currentThread(); });
    auto second = database.run([&](SQLite::Database&) { order.push_back(2); });
    const QThread* worker = await(std::move(first));
    await(std::move(second));
    // Jobs run on a worker thread, the awaiting code resumes on the caller's thread, and the jobs
    // ran in the order they were submitted.
    EXPECT_NE(worker, caller);
    EXPECT_EQ(QThread::currentThread(), caller);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(AppDatabaseTest, ErrorsOfAJobReachTheCallerAndLeaveTheConnectionUsable) {
    AppDatabase database(path);
    // An SQLite failure inside a job arrives as DbError, and any other exception keeps its own
    // type.
    EXPECT_THROW(await(database.run([](SQLite::Database& db) { db.exec("INSERT INTO nowhere VALUES (1)"); })), DbError);
    EXPECT_THROW(await(database.run([](SQLite::Database&) -> int { throw std::invalid_argument("bad"); })),
                 std::invalid_argument);
    // After both failures, the connection still hands out the counter's first number, 1.
    EXPECT_EQ(await(database.nextSequence()), 1);
}

}  // namespace
