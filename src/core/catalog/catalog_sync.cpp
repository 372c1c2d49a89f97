#include "core/catalog/catalog_sync.h"

#include "core/catalog/catalog_rows.h"
#include "core/common/clock.h"
#include "core/common/errors.h"
#include "core/customers/customer_download.h"
#include "core/db/app_database.h"
#include "core/net/api_client.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace savdix {

namespace {

using json = nlohmann::ordered_json;

// Each pull collects the ids it keeps in a temporary table of its own: the pruning then needs
// no bound parameter per id (SQLite limits those), and two pulls that overlap (sign-in and the
// background timer) never mix their lists. The name is built from our own counter only.
std::string newKeptTable() {
    static std::atomic<int> serial{0};
    return "catalog_kept_" + std::to_string(++serial);
}

void ensureKeptTable(SQLite::Database& db, const std::string& table) {
    db.exec("CREATE TEMP TABLE IF NOT EXISTS " + table + " (id TEXT PRIMARY KEY)");
}

void dropKeptTableNow(SQLite::Database& db, const std::string& table) {
    db.exec("DROP TABLE IF EXISTS temp." + table);
}

void bindText(SQLite::Statement& statement, int index, const std::optional<std::string>& text) {
    if (text) {
        statement.bind(index, *text);
    } else {
        statement.bind(index);
    }
}

// "data" of an answer: absent or null is an empty list; anything but a list is malformed.
json takeData(json& body, const char* what) {
    if (!body.is_object()) {
        throw FormatError(std::string("the ") + what + " answer is not an object");
    }
    const auto found = body.find("data");
    if (found == body.end() || found->is_null()) {
        return json::array();
    }
    if (!found->is_array()) {
        throw FormatError(std::string("the ") + what + " answer's \"data\" is not a list");
    }
    return std::move(*found);
}

// The page after which paging stops: "meta"."last_page", else the current page.
double lastPageOf(const json& body, int page) {
    const auto meta = body.find("meta");
    if (meta == body.end() || meta->is_null()) {
        return page;
    }
    if (!meta->is_object()) {
        throw FormatError("the products answer's \"meta\" is not an object");
    }
    const auto last = meta->find("last_page");
    if (last == meta->end() || last->is_null()) {
        return page;
    }
    if (!last->is_number()) {
        throw FormatError("the products answer's \"last_page\" is not a number");
    }
    return last->get<double>();
}

// Maps the page's entries to rows and writes them; returns how long the transaction took on
// the database thread. The mapping (and freeing the page) happens on that thread too, so the
// UI thread only hands the page over; an entry that cannot be read fails the page there.
QCoro::Task<std::chrono::nanoseconds> writePage(AppDatabase& db, json data, QString origin,
                                                std::string updatedAt, std::string table) {
    return db.run([data = std::move(data), origin = std::move(origin),
                   updatedAt = std::move(updatedAt), table = std::move(table)](SQLite::Database& db) {
        std::vector<ProductRow> rows;
        rows.reserve(data.size());
        for (const json& entry : data) {
            if (!isInactiveProduct(entry)) {
                rows.push_back(productRow(entry, origin));
            }
        }
        const auto started = std::chrono::steady_clock::now();
        SQLite::Transaction transaction(db);
        ensureKeptTable(db, table);
        SQLite::Statement insert(
            db,
            "INSERT OR REPLACE INTO products (id, name, barcode, sku, mxik, unit, is_weighted, "
            "selling_price, discount_percent, cost_price, vat_rate, stock, track_stock, "
            "category_id, image_url, is_active, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)");
        SQLite::Statement keep(db, "INSERT OR IGNORE INTO temp." + table + " (id) VALUES (?)");
        for (const ProductRow& row : rows) {
            insert.bind(1, row.id);
            insert.bind(2, row.name);
            bindText(insert, 3, row.barcode);
            bindText(insert, 4, row.sku);
            bindText(insert, 5, row.mxik);
            insert.bind(6, row.unit);
            insert.bind(7, row.isWeighted);
            insert.bind(8, row.sellingPrice);
            insert.bind(9, row.discountPercent);
            insert.bind(10, row.costPrice);
            insert.bind(11, row.vatRate);
            insert.bind(12, row.stock);
            insert.bind(13, row.trackStock);
            bindText(insert, 14, row.categoryId);
            bindText(insert, 15, row.imageUrl);
            insert.bind(16, updatedAt);
            insert.exec();
            insert.reset();
            keep.bind(1, row.id);
            keep.exec();
            keep.reset();
        }
        transaction.commit();
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now() - started);
    });
}

// Deletes every product the server did not list, in one transaction, however long the list.
QCoro::Task<void> prune(AppDatabase& db, std::string table) {
    return db.run([table = std::move(table)](SQLite::Database& db) {
        try {
            SQLite::Transaction transaction(db);
            ensureKeptTable(db, table);
            db.exec("DELETE FROM products WHERE id NOT IN (SELECT id FROM temp." + table + ")");
            dropKeptTableNow(db, table);
            transaction.commit();
        } catch (...) {
            try {
                dropKeptTableNow(db, table);
            } catch (...) {
                // Only a temporary table of this connection stays behind.
            }
            throw;
        }
    });
}

QCoro::Task<void> dropKeptTable(AppDatabase& db, std::string table) {
    return db.run([table = std::move(table)](SQLite::Database& db) {
        try {
            dropKeptTableNow(db, table);
        } catch (...) {
            // Only a temporary table of this connection stays behind.
        }
    });
}

QCoro::Task<void> replaceCategories(AppDatabase& db, std::vector<CategoryRow> rows) {
    return db.run([rows = std::move(rows)](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        db.exec("DELETE FROM categories");
        SQLite::Statement insert(db, "INSERT OR REPLACE INTO categories (id, name) VALUES (?, ?)");
        for (const CategoryRow& row : rows) {
            insert.bind(1, row.id);
            insert.bind(2, row.name);
            insert.exec();
            insert.reset();
        }
        transaction.commit();
    });
}

}  // namespace

CatalogSync::CatalogSync(std::shared_ptr<ApiClient> api, std::shared_ptr<AppDatabase> db,
                         std::shared_ptr<Clock> clock, LanguageSource language)
    : api_(std::move(api)),
      db_(std::move(db)),
      clock_(std::move(clock)),
      language_(std::move(language)) {}

QCoro::Task<int> CatalogSync::pull() {
    const QString origin = serverOrigin(co_await api_->baseUrl());
    const std::string table = newKeptTable();
    const int count = co_await pullProducts(origin, QString::fromStdString(table));
    co_await prune(*db_, table);
    co_await pullCategories();
    co_await pullCustomers();
    co_return count;
}

// Pages are fetched and written in step: while page n is committed on the database thread,
// page n+1 is already being asked for, so the network and the disk wait for each other only
// once per pull.
QCoro::Task<int> CatalogSync::pullProducts(QString origin, QString keptTable) {
    const std::string table = keptTable.toStdString();
    int count = 0;
    std::optional<QCoro::Task<std::chrono::nanoseconds>> writing;
    std::exception_ptr failure;
    try {
        for (int page = 1;; ++page) {
            const HttpClient::Query query{
                {QStringLiteral("per_page"), QString::number(pageSize)},
                {QStringLiteral("page"), QString::number(page)},
                {QStringLiteral("active_only"), QStringLiteral("true")}};
            json body = co_await api_->httpClient().get(QStringLiteral("/products"), query);
            if (writing) {
                QCoro::Task<std::chrono::nanoseconds> previous = std::move(*writing);
                writing.reset();
                const auto took = co_await std::move(previous);
                notePage(took);
            }
            json data = takeData(body, "products");
            if (data.empty()) {
                break;
            }
            const double lastPage = lastPageOf(body, page);
            count += static_cast<int>(data.size());
            writing = writePage(*db_, std::move(data), origin, clock_->localIsoNow().toStdString(),
                                table);
            if (page >= lastPage) {
                break;
            }
        }
        if (writing) {
            QCoro::Task<std::chrono::nanoseconds> last = std::move(*writing);
            writing.reset();
            const auto took = co_await std::move(last);
            notePage(took);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A page already handed to the database finishes first, so whatever was committed is
        // committed by the time the caller hears of the failure.
        if (writing) {
            try {
                co_await std::move(*writing);
            } catch (...) {
                // The first failure is the one reported.
            }
        }
        co_await dropKeptTable(*db_, table);
        std::rethrow_exception(failure);
    }
    co_return count;
}

void CatalogSync::notePage(std::chrono::nanoseconds took) const {
    if (pageObserver_) {
        pageObserver_(took);
    }
}

QCoro::Task<void> CatalogSync::pullCategories() {
    try {
        const HttpClient::Query query{
            {QStringLiteral("lang"), language_ ? language_() : QStringLiteral("uz")}};
        json body = co_await api_->httpClient().get(QStringLiteral("/categories"), query);
        const json data = takeData(body, "categories");
        std::vector<CategoryRow> rows;
        rows.reserve(data.size());
        for (const json& entry : data) {
            rows.push_back(categoryRow(entry));
        }
        if (!rows.empty()) {
            co_await replaceCategories(*db_, std::move(rows));
        }
    } catch (const std::exception&) {
        // Categories are a convenience: the old ones stay until a download succeeds.
    }
}

QCoro::Task<void> CatalogSync::pullCustomers() {
    try {
        // The same reading and writing as the customers screen's own download: one rule set,
        // and a debt that keeps the till's unsent credit sales and repayments.
        co_await downloadCustomers(api_->httpClient(), *db_, *clock_);
    } catch (const std::exception&) {
        // The customer list stays as it was; the next pull tries again.
    }
}

}  // namespace savdix
