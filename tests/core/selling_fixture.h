/*
 * Shared fixture for tests that sell against a real database file in a temporary folder.
 * CountingIds hands the sale repository predictable ids. Helpers insert products and read values
 * back with plain SQL, and refuseOutbox makes outbox inserts fail. Each helper awaits one db->run
 * call, so results are ready when it returns.
 */
#pragma once

#include "core/db/app_database.h"
#include "core/db/row_json.h"
#include "core/models/product.h"
#include "core/pos/sale_repository.h"
#include "support/catalog_generator.h"
#include "testkit/await.h"
#include "testkit/test_environment.h"

#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace savdix::testkit {

// Ids "id-1", "id-2", ... in the order they are asked for, so tests can name rows.
class CountingIds {
public:
    // The generator captures this, so the CountingIds object must outlive every repository holding
    // the generator.
    UuidGenerator generator() {
        // Pre-increment makes the first id "id-1".
        return [this] { return QStringLiteral("id-%1").arg(++issued_); };
    }
    int issued() const { return issued_; }

private:
    int issued_ = 0;
};

// Barcode is "478" followed by the id, and cost is 70% of price; for example, price 10000 gives
// cost 7000. Stock is tracked and VAT is 12 unless stated otherwise.
inline Product makeProduct(const QString& id, double price, double stock = 100,
                           bool tracked = true, double discountPercent = 0, double vatRate = 12) {
    Product p;
    p.id = id;
    p.name = QStringLiteral("Mahsulot ") + id;
    p.barcode = QStringLiteral("478") + id;
    p.sellingPrice = price;
    p.costPrice = price * 0.7;
    p.stock = stock;
    p.trackStock = tracked;
    p.discountPercent = discountPercent;
    p.vatRate = vatRate;
    return p;
}

// A real database file in a temporary folder with a sale repository on it.
class SellingDbTest : public ::testing::Test {
protected:
    // env and ids are declared before db and sales, so the folder and id counter exist when the
    // repository is built.
    SellingDbTest()
        : db(std::make_shared<AppDatabase>(env.dir.file(QString::fromLatin1(AppDatabase::fileName)))),
          sales(std::make_shared<SaleRepository>(db, env.clock, ids.generator())) {}

    void insertProducts(const std::vector<Product>& products) {
        await(db->run([products](SQLite::Database& connection) {
            bench::ProductWriter writer(connection);
            for (const auto& product : products) {
                writer.write(product);
            }
        }));
    }

    // Returns the first column of the first row, with NULL read as 0.0, which is what SUM gives
    // over no rows.
    double scalar(const std::string& sql) {
        return await(db->run([sql](SQLite::Database& connection) {
            SQLite::Statement query(connection, sql);
            query.executeStep();
            return query.getColumn(0).isNull() ? 0.0 : query.getColumn(0).getDouble();
        }));
    }

    // The table name is pasted into the SQL as is, so it must be a literal name.
    int count(const std::string& table) {
        return static_cast<int>(scalar("SELECT COUNT(*) FROM " + table));
    }

    double stockOf(const QString& productId) {
        return await(db->run([id = productId.toStdString()](SQLite::Database& connection) {
            SQLite::Statement query(connection, "SELECT stock FROM products WHERE id = ?");
            query.bind(1, id);
            // A missing product gives -1e9, so it cannot be mistaken for a stock of 0.
            return query.executeStep() ? query.getColumn(0).getDouble() : -1e9;
        }));
    }

    // Each row becomes an ordered JSON object, keeping the column order of the query.
    std::vector<nlohmann::ordered_json> rows(const std::string& sql) {
        return await(db->run([sql](SQLite::Database& connection) {
            SQLite::Statement query(connection, sql);
            std::vector<nlohmann::ordered_json> result;
            while (query.executeStep()) {
                result.push_back(rowToJson(query));
            }
            return result;
        }));
    }

    // Makes every outbox insert fail, as a full disk or a broken table would.
    void refuseOutbox() {
        // The trigger aborts each insert into sync_queue with the message "outbox refused"; it
        // stays for the rest of the test.
        await(db->run([](SQLite::Database& connection) {
            connection.exec(
                "CREATE TRIGGER refuse_outbox BEFORE INSERT ON sync_queue "
                "BEGIN SELECT RAISE(ABORT, 'outbox refused'); END");
        }));
    }

    TestEnvironment env;
    CountingIds ids;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<SaleRepository> sales;
};

}  // namespace savdix::testkit
