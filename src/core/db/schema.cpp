/*
 * Defines the database schema twice over: a fixed list of CREATE statements that builds a new file
 * in its current shape, and numbered upgrade steps that bring a file of an earlier version to that
 * shape. create runs the first list and throws on the first failure. upgrade runs only the steps
 * numbered above the version it is given, and ignores failures only of statements marked guarded.
 * ensureIndexes adds four lookup indexes and tolerates each failure. None of these functions reads
 * or stores a version number, so fromVersion comes only from the caller.
 */
#include "core/db/schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

namespace savdix::schema {

namespace {

// Applied by create in this order, with each CREATE INDEX after the table it names. A new file
// gets its columns from this list alone, so every column a later upgrade step adds (cashier_code,
// next_attempt_at, customers.branch_id, track_stock, category_id, image_url, provider,
// discount_percent) is here too, as are the customers, favorites and categories tables that steps
// create. Nothing here says IF NOT EXISTS, so a file that already holds any of these makes create
// throw at that statement.
constexpr const char* createStatements[] = {
    R"(CREATE TABLE products (
        id TEXT PRIMARY KEY,
        name TEXT NOT NULL,
        barcode TEXT,
        sku TEXT,
        mxik TEXT,
        unit TEXT DEFAULT 'pcs',
        is_weighted INTEGER DEFAULT 0,
        selling_price REAL DEFAULT 0,
        discount_percent REAL DEFAULT 0,
        cost_price REAL DEFAULT 0,
        vat_rate REAL DEFAULT 12,
        stock REAL DEFAULT 0,
        track_stock INTEGER DEFAULT 1,
        category_id TEXT,
        image_url TEXT,
        is_active INTEGER DEFAULT 1,
        updated_at TEXT))",
    R"(CREATE TABLE categories (
        id TEXT PRIMARY KEY,
        name TEXT NOT NULL))",
    "CREATE INDEX idx_products_barcode ON products(barcode)",
    R"(CREATE TABLE sales (
        id TEXT PRIMARY KEY,
        branch_id TEXT NOT NULL,
        terminal_id TEXT NOT NULL,
        shift_id TEXT,
        cashier_id TEXT NOT NULL,
        cashier_code TEXT,
        customer_id TEXT,
        receipt_number TEXT,
        type TEXT DEFAULT 'sale',
        refund_of TEXT,
        subtotal REAL DEFAULT 0,
        discount_total REAL DEFAULT 0,
        vat_total REAL DEFAULT 0,
        total REAL DEFAULT 0,
        status TEXT DEFAULT 'completed',
        sync_status TEXT DEFAULT 'local',
        fiscal_status TEXT DEFAULT 'pending',
        fiscal_sign TEXT,
        fiscal_qr TEXT,
        sold_at TEXT NOT NULL,
        synced_at TEXT))",
    "CREATE INDEX idx_sales_sync ON sales(sync_status)",
    R"(CREATE TABLE sale_items (
        id TEXT PRIMARY KEY,
        sale_id TEXT NOT NULL,
        product_id TEXT NOT NULL,
        name TEXT NOT NULL,
        barcode TEXT,
        mxik TEXT,
        quantity REAL NOT NULL,
        unit_price REAL NOT NULL,
        cost_price REAL DEFAULT 0,
        discount REAL DEFAULT 0,
        vat_rate REAL DEFAULT 12,
        vat_amount REAL DEFAULT 0,
        line_total REAL NOT NULL,
        mark_code TEXT,
        FOREIGN KEY (sale_id) REFERENCES sales(id) ON DELETE CASCADE))",
    R"(CREATE TABLE payments (
        id TEXT PRIMARY KEY,
        sale_id TEXT NOT NULL,
        method TEXT NOT NULL,
        amount REAL NOT NULL,
        tendered REAL,
        change REAL DEFAULT 0,
        reference TEXT,
        provider TEXT,
        FOREIGN KEY (sale_id) REFERENCES sales(id) ON DELETE CASCADE))",
    R"(CREATE TABLE shifts (
        id TEXT PRIMARY KEY,
        branch_id TEXT NOT NULL,
        terminal_id TEXT NOT NULL,
        user_id TEXT NOT NULL,
        opening_cash REAL DEFAULT 0,
        closing_cash REAL,
        status TEXT DEFAULT 'open',
        opened_at TEXT NOT NULL,
        closed_at TEXT,
        sync_status TEXT DEFAULT 'local'))",
    R"(CREATE TABLE sync_queue (
        event_uid TEXT PRIMARY KEY,
        sequence INTEGER NOT NULL,
        entity_type TEXT NOT NULL,
        entity_id TEXT NOT NULL,
        operation TEXT NOT NULL,
        payload TEXT NOT NULL,
        status TEXT DEFAULT 'pending',
        attempts INTEGER DEFAULT 0,
        last_error TEXT,
        next_attempt_at TEXT,
        created_at TEXT NOT NULL))",
    "CREATE INDEX idx_queue_status ON sync_queue(status, sequence)",
    R"(CREATE TABLE kv_store (
        key TEXT PRIMARY KEY,
        value TEXT))",
    R"(CREATE TABLE customers (
        id TEXT PRIMARY KEY,
        name TEXT NOT NULL,
        phone TEXT,
        card_code TEXT,
        branch_id TEXT,
        debt_balance REAL DEFAULT 0,
        updated_at TEXT))",
    R"(CREATE TABLE favorites (
        product_id TEXT PRIMARY KEY,
        branch_id TEXT,
        created_at TEXT))",
    "CREATE INDEX idx_customers_name ON customers(name)",
};

// One statement of an upgrade step. The guarded ones here are ALTER ... ADD COLUMN, which SQLite
// refuses when the column already exists; the unguarded ALTERs of steps 2 and 4 throw on such a
// file.
struct UpgradeStatement {
    const char* sql;
    bool guarded;  // its failure is ignored: the column may already be there
};

struct UpgradeStep {
    // The schema version a file reaches once this step has run. upgrade runs a step only when this
    // number is above fromVersion. The numbers rise by one from 2 to 11, and 11 equals
    // schema::currentVersion.
    int number;
    std::vector<UpgradeStatement> statements;
};

// Built once, on the first call. The list must stay in ascending order, and a new step must take
// the next number, because upgrade walks it front to back without sorting and skips steps by
// number alone.
const std::vector<UpgradeStep>& upgradeSteps() {
    static const std::vector<UpgradeStep> steps = {
        {2, {{"ALTER TABLE sales ADD COLUMN cashier_code TEXT", false}}},
        {3,
         {{R"(CREATE TABLE IF NOT EXISTS customers (
                id TEXT PRIMARY KEY,
                name TEXT NOT NULL,
                phone TEXT,
                card_code TEXT,
                debt_balance REAL DEFAULT 0,
                updated_at TEXT))",
           false},
          {"CREATE INDEX IF NOT EXISTS idx_customers_name ON customers(name)", false}}},
        {4, {{"ALTER TABLE sync_queue ADD COLUMN next_attempt_at TEXT", false}}},
        {5, {{"ALTER TABLE customers ADD COLUMN branch_id TEXT", true}}},
        {6,
         {{R"(CREATE TABLE IF NOT EXISTS favorites (
                product_id TEXT PRIMARY KEY,
                branch_id TEXT,
                created_at TEXT))",
           false}}},
        {7, {{"ALTER TABLE products ADD COLUMN track_stock INTEGER DEFAULT 1", true}}},
        {8,
         {{"ALTER TABLE products ADD COLUMN category_id TEXT", true},
          {R"(CREATE TABLE IF NOT EXISTS categories (
                id TEXT PRIMARY KEY,
                name TEXT NOT NULL))",
           false}}},
        {9, {{"ALTER TABLE products ADD COLUMN image_url TEXT", true}}},
        {10, {{"ALTER TABLE payments ADD COLUMN provider TEXT", true}}},
        {11, {{"ALTER TABLE products ADD COLUMN discount_percent REAL DEFAULT 0", true}}},
    };
    return steps;
}

}  // namespace

// Each statement has its own try, so a failure on one index does not stop the others from being
// created. IF NOT EXISTS makes a repeated call cost only the checks.
void ensureIndexes(SQLite::Database& db) {
    static const char* const statements[] = {
        "CREATE INDEX IF NOT EXISTS idx_sale_items_sale ON sale_items(sale_id)",
        "CREATE INDEX IF NOT EXISTS idx_payments_sale ON payments(sale_id)",
        "CREATE INDEX IF NOT EXISTS idx_sales_refund_of ON sales(refund_of)",
        "CREATE INDEX IF NOT EXISTS idx_sales_sold_at ON sales(sold_at)",
    };
    for (const char* sql : statements) {
        try {
            db.exec(sql);
        } catch (const SQLite::Exception&) {
            // A file of a newer version may have reshaped the table; it opens without the index.
        }
    }
}

// Stops at the first statement that throws, with the statements before it already executed; the
// exception reaches the caller.
void create(SQLite::Database& db) {
    for (const char* sql : createStatements) {
        db.exec(sql);
    }
}

// A worked case: fromVersion 4 runs steps 5 to 11 in order. If the customers table already has
// branch_id, step 5's ALTER fails and that failure is dropped. fromVersion 11 or more runs
// nothing. Within a step, statements run in their listed order. An unguarded failure ends the
// whole upgrade at that point, and the earlier statements stay applied.
void upgrade(SQLite::Database& db, int fromVersion) {
    for (const auto& step : upgradeSteps()) {
        if (step.number <= fromVersion) {
            continue;
        }
        for (const auto& statement : step.statements) {
            try {
                db.exec(statement.sql);
            } catch (const SQLite::Exception&) {
                if (!statement.guarded) {
                    // Rethrows the same SQLite::Exception, so the caller sees the original SQLite
                    // error.
                    throw;
                }
            }
        }
    }
}

}  // namespace savdix::schema
