/*
 * Creates the back-office SQLite tables: tenants with their branches, terminals and users, login
 * tokens, the catalog, customers, shifts, sales with their items and payments, customer payments
 * and received sync events. createSchema turns on foreign-key enforcement and runs the whole
 * script in one exec call. Each statement uses IF NOT EXISTS, so a second run leaves existing
 * tables and their data as they are.
 */
#include "schema.h"

namespace savdix::backoffice {

namespace {

// Most tables are scoped by tenant_id. Users' login codes are unique per tenant, not globally.
// Products carry both an integer seq, which is the SQLite rowid alias and gives insertion order,
// and a unique text id; the products_tenant_active index serves lookups by tenant and active flag
// in seq order. sync_events is keyed on event_uid, so recording the same event twice fails with a
// constraint error. Because of IF NOT EXISTS, changing a column here does not alter a table
// already created.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS tenants (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  inn TEXT NOT NULL UNIQUE
);
CREATE TABLE IF NOT EXISTS branches (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL REFERENCES tenants(id),
  name TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS terminals (
  id TEXT PRIMARY KEY,
  branch_id TEXT NOT NULL REFERENCES branches(id),
  name TEXT NOT NULL,
  is_active INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS users (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL REFERENCES tenants(id),
  branch_id TEXT REFERENCES branches(id),
  terminal_id TEXT REFERENCES terminals(id),
  name TEXT NOT NULL,
  login_code TEXT NOT NULL,
  role TEXT NOT NULL,
  can_use_till INTEGER NOT NULL,
  is_active INTEGER NOT NULL DEFAULT 1,
  password_hash TEXT NOT NULL,
  pin_hash TEXT,
  UNIQUE (tenant_id, login_code)
);
CREATE TABLE IF NOT EXISTS tokens (
  token_hash TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id),
  kind TEXT NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS categories (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL REFERENCES tenants(id),
  name_uz TEXT NOT NULL,
  name_uz_cyrl TEXT NOT NULL,
  name_ru TEXT NOT NULL,
  name_en TEXT NOT NULL,
  sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS products (
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  tenant_id TEXT NOT NULL REFERENCES tenants(id),
  name TEXT NOT NULL,
  barcode TEXT,
  sku TEXT,
  mxik TEXT,
  unit TEXT NOT NULL DEFAULT 'pcs',
  is_weighted INTEGER NOT NULL DEFAULT 0,
  selling_price REAL NOT NULL DEFAULT 0,
  discount_percent REAL NOT NULL DEFAULT 0,
  purchase_price REAL NOT NULL DEFAULT 0,
  vat_rate REAL NOT NULL DEFAULT 12,
  stock REAL NOT NULL DEFAULT 0,
  track_stock INTEGER NOT NULL DEFAULT 1,
  category_id TEXT REFERENCES categories(id),
  image_url TEXT,
  is_active INTEGER NOT NULL DEFAULT 1,
  updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS products_tenant_active ON products(tenant_id, is_active, seq);
CREATE TABLE IF NOT EXISTS customers (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL REFERENCES tenants(id),
  name TEXT NOT NULL,
  phone TEXT,
  card_code TEXT,
  branch_id TEXT,
  debt_balance REAL NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS shifts (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL REFERENCES tenants(id),
  branch_id TEXT NOT NULL REFERENCES branches(id),
  terminal_id TEXT NOT NULL REFERENCES terminals(id),
  user_id TEXT NOT NULL REFERENCES users(id),
  opening_cash REAL NOT NULL,
  counted_cash REAL,
  status TEXT NOT NULL,
  opened_at TEXT NOT NULL,
  closed_at TEXT
);
CREATE TABLE IF NOT EXISTS sales (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL REFERENCES tenants(id),
  branch_id TEXT,
  terminal_id TEXT,
  shift_id TEXT,
  cashier_id TEXT,
  customer_id TEXT,
  type TEXT NOT NULL,
  refund_of TEXT,
  subtotal REAL NOT NULL,
  discount_total REAL NOT NULL,
  vat_total REAL NOT NULL,
  total REAL NOT NULL,
  sold_at TEXT NOT NULL,
  received_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS sales_shift ON sales(shift_id, type);
CREATE INDEX IF NOT EXISTS sales_refund_of ON sales(refund_of);
CREATE TABLE IF NOT EXISTS sale_items (
  id TEXT PRIMARY KEY,
  sale_id TEXT NOT NULL REFERENCES sales(id),
  product_id TEXT NOT NULL,
  name TEXT NOT NULL,
  barcode TEXT,
  quantity REAL NOT NULL,
  unit_price REAL NOT NULL,
  discount REAL NOT NULL,
  vat_amount REAL NOT NULL,
  line_total REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS sale_items_sale ON sale_items(sale_id);
CREATE TABLE IF NOT EXISTS payments (
  id TEXT PRIMARY KEY,
  sale_id TEXT NOT NULL REFERENCES sales(id),
  method TEXT NOT NULL,
  amount REAL NOT NULL,
  tendered REAL,
  change REAL NOT NULL DEFAULT 0,
  provider TEXT
);
CREATE INDEX IF NOT EXISTS payments_sale ON payments(sale_id);
CREATE TABLE IF NOT EXISTS customer_payments (
  id TEXT PRIMARY KEY,
  customer_id TEXT NOT NULL REFERENCES customers(id),
  amount REAL NOT NULL,
  method TEXT NOT NULL,
  branch_id TEXT,
  paid_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sync_events (
  event_uid TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL,
  terminal_id TEXT NOT NULL,
  entity_type TEXT NOT NULL,
  entity_id TEXT,
  received_at TEXT NOT NULL
);
)sql";

}  // namespace

void createSchema(SQLite::Database& db) {
    // SQLite leaves foreign keys unenforced unless this is set, and the setting lasts only for the
    // connection that ran it. From here on, the REFERENCES clauses are checked on this connection.
    db.exec("PRAGMA foreign_keys = ON");
    // The script holds many statements. exec runs them in order and stops at the first that fails,
    // leaving the earlier ones applied.
    db.exec(kSchema);
}

}  // namespace savdix::backoffice
