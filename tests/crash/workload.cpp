/*
 * Drives a reproducible random stream of till operations against one database file: sales with
 * several payment methods, repeated commits of the last sale, partial refunds, new customers and
 * debt repayments. Every random choice comes from pick, which draws from the generator seeded in
 * the constructor, and step rolls 1 to 100 to choose the operation. Writes go through the sale and
 * customer repositories, which share the database and a system clock. Random lookups of stored
 * rows run as raw SQL jobs through AppDatabase::run. Each finished operation reports itself
 * through the acknowledgement callback, and sell keeps its sale in lastSale_ for sellAgain.
 */
#include "crash/workload.h"

#include "core/common/uuid.h"
#include "core/db/row_json.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <cmath>
#include <map>
#include <vector>

namespace savdix::crash {

namespace {

// Amounts are split on this step so that every part stays a whole, exactly stored number.
constexpr double moneyStep = 125;

// Largest multiple of moneyStep not above the amount: 1000.7 gives floor(8.0056) × 125 = 1000, 300
// gives 250, and anything under 125 gives 0.
double roundDown(double amount) { return std::floor(amount / moneyStep) * moneyStep; }

// One payment line of the sale with a fresh id; tendered, change and provider keep their defaults
// for the caller to fill.
SalePayment payment(const Sale& sale, const char* method, double amount) {
    SalePayment paid;
    paid.id = newUuid();
    paid.saleId = sale.id;
    paid.method = QString::fromLatin1(method);
    paid.amount = amount;
    return paid;
}

// Takes the first sale at or after a random rowid. It returns nothing on an empty table, where
// max(rowid) is NULL, or when only refunds follow the chosen rowid.
std::optional<StoredSale> randomStoredSale(SQLite::Database& db) {
    // A random position in the table rather than ORDER BY random(): the file grows large.
    SQLite::Statement query(db,
                            "SELECT * FROM sales WHERE type = 'sale' AND rowid >= "
                            "abs(random()) % (SELECT max(rowid) FROM sales) ORDER BY rowid LIMIT 1");
    if (!query.executeStep()) {
        return std::nullopt;
    }
    // The row goes through JSON into a StoredSale, the form the refund call takes.
    return StoredSale::fromRow(rowToJson(query));
}

}  // namespace

// Both repositories share db_ and clock_, so sales and customers land in the same file on the same
// clock. The same seed replays the same choices, though uuids and timestamps still differ between
// runs.
Workload::Workload(std::shared_ptr<AppDatabase> db, std::uint64_t seed, AckSink acknowledge,
                   std::vector<CatalogProduct> catalog, TillSession session)
    : db_(std::move(db)),
      clock_(std::make_shared<SystemClock>()),
      sales_(db_, clock_),
      customers_(nullptr, db_, clock_),
      random_(seed),
      acknowledge_(std::move(acknowledge)),
      catalog_(std::move(catalog)),
      session_(std::move(session)) {}

// All draws come from the one generator, so the order of pick calls fixes what a seed produces:
// one extra call anywhere shifts every later choice.
int Workload::pick(int lowest, int highest) {
    return std::uniform_int_distribution<int>(lowest, highest)(random_);
}

QCoro::Task<void> Workload::seedCatalog() {
    // The catalog is captured by value, so the job holds its own copy while it runs on the
    // database side.
    auto job = [catalog = catalog_](SQLite::Database& db) {
        // A file that already has products keeps them, with whatever stock earlier runs left, so a
        // restart on the same file does not insert the catalog twice.
        if (db.execAndGet("SELECT count(*) FROM products").getInt() > 0) {
            return;
        }
        // One transaction: a crash during seeding leaves the whole catalog or none, and the count
        // check decides again on the next start.
        SQLite::Transaction transaction(db);
        SQLite::Statement insert(db,
                                 "INSERT INTO products (id, name, barcode, is_weighted, "
                                 "selling_price, stock) VALUES (?, ?, ?, ?, ?, ?)");
        for (const auto& product : catalog) {
            insert.bind(1, product.id);
            insert.bind(2, product.name);
            // The barcode is the literal prefix followed by the id without its first two
            // characters; an id shorter than two characters makes substr throw std::out_of_range.
            insert.bind(3, "478" + product.id.substr(2));
            insert.bind(4, product.weighted ? 1 : 0);
            insert.bind(5, product.price);
            insert.bind(6, product.startStock);
            insert.exec();
            insert.reset();
        }
        transaction.commit();
    };
    co_await db_->run(std::move(job));
    // Sent even when the table was already filled, and then it counts catalog_ rather than the
    // rows in the file.
    Ack ack;
    ack.kind = Ack::Kind::catalog;
    ack.lines = static_cast<int>(catalog_.size());
    acknowledge_(ack);
}

QCoro::Task<void> Workload::step() {
    // 1–60 sells (60 %), 61–62 commits the last sale again (2 %), 63–77 refunds (15 %), 78–84 adds
    // a customer (7 %), 85–100 takes a repayment (16 %).
    const int roll = pick(1, 100);
    if (roll <= 60) {
        co_await sell();
    } else if (roll <= 62) {
        co_await sellAgain();
    } else if (roll <= 77) {
        co_await refundSomething();
    } else if (roll <= 84) {
        co_await addCustomer();
    } else {
        co_await repay();
    }
}

QCoro::Task<void> Workload::sell() {
    Sale sale;
    sale.id = newUuid();
    sale.branchId = session_.branchId;
    sale.terminalId = session_.terminalId;
    sale.shiftId = session_.shiftId;
    sale.cashierId = session_.cashierId;
    sale.cashierCode = session_.cashierCode;
    sale.soldAt = clock_->utcIsoNow();

    const auto& catalog = catalog_;
    const int lines = pick(1, 10);
    for (int i = 0; i < lines; ++i) {
        // catalog_ must not be empty: the index is drawn from 0 to size − 1.
        const CatalogProduct& product = catalog[static_cast<std::size_t>(
            pick(0, static_cast<int>(catalog.size()) - 1))];
        static constexpr double weights[] = {0.25, 0.5, 1.5, 2.75};
        // Weights are multiples of a quarter, exact in binary, and pieces are whole, so quantity
        // times a whole price stays exact.
        const double quantity = product.weighted ? weights[pick(0, 3)] : pick(1, 5);
        SaleItem item;
        item.id = newUuid();
        item.saleId = sale.id;
        item.productId = QString::fromStdString(product.id);
        item.name = QString::fromStdString(product.name);
        item.quantity = quantity;
        item.unitPrice = product.price;
        item.vatRate = 12;
        // About one line in five worth more than one step gets one step off, which keeps every
        // line total positive: 3 000 × 2 gives 6 000 − 125 = 5 875.
        item.discount = product.price * quantity > moneyStep && pick(0, 4) == 0 ? moneyStep : 0;
        item.lineTotal = product.price * quantity - item.discount;
        // VAT is included in the price at a fixed 12 %: a line of 11 200 carries 11 200 × 12 / 112
        // = 1 200.
        item.vatAmount = item.lineTotal * 12 / 112;
        // subtotal sums the lines before discount, so total equals subtotal minus discountTotal.
        sale.subtotal += product.price * quantity;
        sale.discountTotal += item.discount;
        sale.vatTotal += item.vatAmount;
        sale.total += item.lineTotal;
        sale.items.push_back(item);
    }

    // Cash, card, phone, credit or a mix; credit only with a customer on the till.
    int method = pick(0, 4);
    std::optional<std::pair<std::string, double>> customer;
    if (method >= 3) {
        customer = co_await randomCustomer();
        // Credit without a customer falls back to cash; mixed without one stays mixed but leaves
        // credit out of its choices.
        if (!customer && method == 3) {
            method = 0;
        }
    }
    switch (method) {
    case 0: {
        SalePayment cash = payment(sale, "cash", sale.total);
        // The total rounded up to the next thousand plus 0 to 2 thousand: 23 400 gives 24 000, 25
        // 000 or 26 000 and change of 600, 1 600 or 2 600.
        cash.tendered = std::ceil(sale.total / 1000) * 1000 + 1000 * pick(0, 2);
        cash.change = *cash.tendered - sale.total;
        sale.payments.push_back(cash);
        break;
    }
    case 1:
        sale.payments.push_back(payment(sale, "card", sale.total));
        break;
    case 2: {
        static constexpr const char* providers[] = {"click", "uzum", "payme", "other"};
        SalePayment mobile = payment(sale, "mobile", sale.total);
        mobile.provider = QString::fromLatin1(providers[pick(0, 3)]);
        sale.payments.push_back(mobile);
        break;
    }
    case 3:
        sale.payments.push_back(payment(sale, "credit", sale.total));
        break;
    default: {
        // Two or three parts; the credit part only with a customer.
        std::vector<const char*> methods = {"cash", "card", "mobile"};
        if (customer) {
            methods.push_back("credit");
        }
        // Each part but the last takes half of what is left, rounded down to a step, and the last
        // takes the rest, so the parts add up to the total: 9 875 in three parts gives 4 875, 2
        // 500 and 2 500. A method can be drawn twice, and with less than 250 left a non-last part
        // rounds to 0.
        const int parts = pick(2, 3);
        double left = sale.total;
        for (int part = 0; part < parts; ++part) {
            const char* chosen = methods[static_cast<std::size_t>(pick(0, static_cast<int>(methods.size()) - 1))];
            const double amount = part + 1 == parts ? left : roundDown(left / 2);
            left -= amount;
            SalePayment paid = payment(sale, chosen, amount);
            if (paid.method == QLatin1String("cash")) {
                // A cash part is paid exactly, so it carries no change.
                paid.tendered = amount;
            }
            sale.payments.push_back(paid);
        }
        break;
    }
    }
    // A customer drawn for a sale without a positive credit amount is left off the sale.
    if (customer && sale.creditAmount() > 0) {
        sale.customerId = QString::fromStdString(customer->first);
    }

    const int payments = static_cast<int>(sale.payments.size());
    // commitSale returns false for a sale id already stored; a fresh uuid must never meet that, so
    // false stops the run.
    const bool stored = co_await sales_.commitSale(sale);
    if (!stored) {
        throw std::runtime_error("a new sale id was taken for stored");
    }
    Ack ack;
    ack.kind = Ack::Kind::sale;
    ack.id = sale.id.toStdString();
    ack.lines = lines;
    ack.payments = payments;
    acknowledge_(ack);
    // Held only in memory, so after a restart sellAgain first needs a new sale.
    lastSale_ = sale;
}

QCoro::Task<void> Workload::sellAgain() {
    if (!lastSale_) {
        co_await sell();
        co_return;
    }
    // What a checkout retried after an unclear failure does: the stored sale must stay as it is.
    const Sale again = *lastSale_;
    // The repeated commit must report false; nothing new is stored, so nothing is acknowledged.
    if (co_await sales_.commitSale(again)) {
        throw std::runtime_error("sale " + again.id.toStdString() + " was recorded a second time");
    }
}

QCoro::Task<void> Workload::refundSomething() {
    auto find = [](SQLite::Database& db) { return randomStoredSale(db); };
    const std::optional<StoredSale> refunded = co_await db_->run(std::move(find));
    // With no stored sale yet, a sale is made instead, so the step still writes something.
    if (!refunded) {
        co_await sell();
        co_return;
    }
    const RecordList<SaleItem> items = co_await sales_.saleItems(refunded->id());
    std::map<QString, double> left;  // per product, what may still come back
    // Sold quantity per product, since one product may appear on several lines; earlier refunds
    // are subtracted next, so 5 sold and 2 refunded leaves 3.
    for (const auto& item : items.records) {
        left[item.productId] += item.quantity;
    }
    const std::map<QString, double> returned = co_await sales_.refundedQtyByProduct(refunded->id());
    for (const auto& [product, quantity] : returned) {
        left[product] -= quantity;
    }

    std::vector<RefundLine> lines;
    for (const auto& item : items.records) {
        // Capped by the product's remainder and this line's own quantity; the remainder drops as
        // lines are chosen, so a second line of the same product sees only what the first left.
        const double most = std::min(left[item.productId], item.quantity);
        if (most <= 0 || pick(0, 1) == 0) {
            continue;
        }
        // Whole units for pieces, halves of the line's weight for weighed goods: exact sums.
        const double quantity =
            most == std::floor(most) ? pick(1, static_cast<int>(most)) : (pick(0, 1) ? most : most / 2);
        left[item.productId] -= quantity;
        lines.push_back(RefundLine{item, quantity});
    }
    // The coin flips skipped every line, so a sale is made instead.
    if (lines.empty()) {
        co_await sell();
        co_return;
    }
    const std::optional<Sale> refund =
        co_await sales_.refund(session_.branchId, session_.cashierCode, session_.cashierId,
                               *refunded, lines, session_.shiftId, session_.terminalId);
    // With no other writer running, a refused refund stops the run.
    if (!refund) {
        throw std::runtime_error("a refund was refused while no other one ran");
    }
    Ack ack;
    ack.kind = Ack::Kind::refund;
    ack.id = refund->id.toStdString();
    ack.refundOf = refunded->id().toStdString();
    ack.lines = static_cast<int>(refund->items.size());
    ack.payments = static_cast<int>(refund->payments.size());
    acknowledge_(ack);
}

QCoro::Task<void> Workload::addCustomer() {
    // Names and phones are random and may repeat; the phone always has seven digits after the
    // fixed prefix.
    const QString name = QStringLiteral("Mijoz %1").arg(pick(1, 1000000));
    const std::optional<QString> phone = QStringLiteral("+99890%1").arg(pick(1000000, 9999999));
    const Customer customer = co_await customers_.add(session_.branchId, name, phone);
    Ack ack;
    ack.kind = Ack::Kind::customer;
    ack.id = customer.id.toStdString();
    acknowledge_(ack);
}

QCoro::Task<void> Workload::repay() {
    const auto customer = co_await randomCustomer();
    if (!customer) {
        co_await addCustomer();
        co_return;
    }
    const auto& [id, debt] = *customer;
    // Mostly part of the debt; now and then more than it (the balance stops at 0).
    const double amount = debt >= moneyStep && pick(0, 3) > 0
                              ? std::max(moneyStep, roundDown(debt * pick(1, 4) / 4))
                              : debt + 1000;
    // The result is not checked; the acknowledgement carries the amount asked, not the balance
    // that resulted.
    const Customer stored =
        co_await customers_.repay(session_.branchId, QString::fromStdString(id),
                                  QStringLiteral("cash"), amount);
    (void)stored;
    Ack ack;
    ack.kind = Ack::Kind::repayment;
    ack.id = id;
    ack.amount = amount;
    acknowledge_(ack);
}

QCoro::Task<std::optional<std::pair<std::string, double>>> Workload::randomCustomer() {
    auto job = [](SQLite::Database& db) -> std::optional<std::pair<std::string, double>> {
        // Sorts the whole customers table by random() and keeps one row; an empty table gives
        // nothing.
        SQLite::Statement query(db, "SELECT id, debt_balance FROM customers ORDER BY random() LIMIT 1");
        if (!query.executeStep()) {
            return std::nullopt;
        }
        return std::pair{query.getColumn(0).getString(), query.getColumn(1).getDouble()};
    };
    co_return co_await db_->run(std::move(job));
}

}  // namespace savdix::crash
