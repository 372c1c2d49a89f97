/*
 * Answers the till's shift questions in two ways. The first is the server's open, close and
 * current-shift calls, each sending or fetching JSON through the API client and turning the answer
 * into a Shift or a ShiftSummary. The second is a local summary counted from this device's own
 * sales and payments tables. The local path hands summarise, with copies of its arguments, to the
 * database's run so that the queries happen as one job on the connection it supplies. Shift
 * moments are built from the injected clock's local time.
 */
#include "core/shift/shift_repository.h"

#include "core/auth/json_text.h"
#include "core/common/clock.h"
#include "core/common/errors.h"
#include "core/db/app_database.h"
#include "core/net/api_client.h"

#include <QUrl>

#include <SQLiteCpp/Statement.h>

namespace savdix {

namespace {

using json = nlohmann::ordered_json;

// The count and sum of one type of sales row; both stay 0 if the query yields no row.
struct Totals {
    int count = 0;
    double total = 0;
};

// COUNT with COALESCE makes the aggregate return exactly one row, even for a shift without sales,
// so an empty shift gives 0 and 0.0 rather than a null total.
Totals totalsOf(SQLite::Database& db, const std::string& shiftId, const char* type) {
    SQLite::Statement query(db,
                            "SELECT COUNT(*) c, COALESCE(SUM(total),0) t FROM sales "
                            "WHERE shift_id=? AND type=?");
    query.bind(1, shiftId);
    query.bind(2, type);
    Totals totals;
    if (query.executeStep()) {
        totals.count = query.getColumn(0).getInt();
        totals.total = query.getColumn(1).getDouble();
    }
    return totals;
}

ShiftSummary summarise(SQLite::Database& db, const std::string& shiftId, double openingCash) {
    ShiftSummary summary;
    const Totals sales = totalsOf(db, shiftId, "sale");
    const Totals refunds = totalsOf(db, shiftId, "refund");
    summary.salesCount = sales.count;
    summary.totalSales = sales.total;
    summary.refundCount = refunds.count;
    summary.refundTotal = refunds.total;

    // Payments per method come only from rows of type 'sale', so refunds never lower these
    // figures; they show up in refundTotal instead. Ordering by method keeps the list in the same
    // order on every call.
    SQLite::Statement byMethod(db,
                               "SELECT p.method, COALESCE(SUM(p.amount),0) FROM payments p "
                               "JOIN sales s ON p.sale_id = s.id "
                               "WHERE s.shift_id=? AND s.type='sale' GROUP BY p.method ORDER BY p.method");
    byMethod.bind(1, shiftId);
    while (byMethod.executeStep()) {
        summary.byPayment.emplace_back(QString::fromStdString(byMethod.getColumn(0).getString()),
                                       byMethod.getColumn(1).getDouble());
    }

    // Unlike byPayment, this nets refunds: a cash payment on a refund row counts negative.
    // Example: opening cash 100, cash sales of 250 and a cash refund of 30 give netCash 220 and
    // expectedCash 320.
    SQLite::Statement cash(db,
                           "SELECT COALESCE(SUM(CASE WHEN s.type='refund' THEN -p.amount "
                           "ELSE p.amount END),0) FROM payments p "
                           "JOIN sales s ON p.sale_id = s.id "
                           "WHERE s.shift_id=? AND p.method='cash'");
    cash.bind(1, shiftId);
    const double netCash = cash.executeStep() ? cash.getColumn(0).getDouble() : 0.0;
    summary.cashSales = netCash;
    summary.expectedCash = openingCash + netCash;
    return summary;
}

}  // namespace

// A null clock is replaced by the system clock, so clock_ is never null after construction.
ShiftRepository::ShiftRepository(std::shared_ptr<ApiClient> api, std::shared_ptr<AppDatabase> db,
                                 std::shared_ptr<Clock> clock)
    : api_(std::move(api)),
      db_(std::move(db)),
      clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()) {}

QCoro::Task<std::optional<ShiftRepository::Current>> ShiftRepository::current() {
    const json body = co_await api_->httpClient().get(QStringLiteral("/shifts/current"));
    const json& shift = jsonMember(body, "shift");
    // A null "shift" is how the answer says no shift is open; the summary is then not read at all.
    if (shift.is_null()) {
        co_return std::nullopt;
    }
    Current found{Shift::fromApi(shift, clock_->localNow()),
                  ShiftSummary::fromApi(jsonMember(body, "summary"))};
    co_return found;
}

QCoro::Task<Shift> ShiftRepository::open(QString branchId, QString terminalId,
                                         double openingCash) {
    json request = json::object();
    request["branch_id"] = branchId.toStdString();
    request["terminal_id"] = terminalId.toStdString();
    request["opening_cash"] = openingCash;
    const json body =
        co_await api_->httpClient().post(QStringLiteral("/shifts/open"), std::move(request));
    const json& shift = jsonMember(body, "shift");
    // Unlike current(), a missing or non-object "shift" is an error here, because an open call
    // must hand back the shift it created.
    if (!shift.is_object()) {
        throw FormatError("the open-shift answer has no \"shift\"");
    }
    co_return Shift::fromApi(shift, clock_->localNow());
}

QCoro::Task<ShiftSummary> ShiftRepository::close(QString shiftId, double countedCash) {
    json request = json::object();
    request["counted_cash"] = countedCash;
    // The id comes from the server; encoded, it can only ever name one path segment.
    const QString path = QStringLiteral("/shifts/") +
                         QString::fromLatin1(QUrl::toPercentEncoding(shiftId)) +
                         QStringLiteral("/close");
    const json body = co_await api_->httpClient().post(path, std::move(request));
    co_return ShiftSummary::fromApi(jsonMember(body, "summary"));
}

QCoro::Task<ShiftSummary> ShiftRepository::localSummary(QString shiftId, double openingCash) {
    const std::string id = shiftId.toStdString();
    // The lambda holds its own std::string and the opening cash by value, so the job never refers
    // to the coroutine's QString while the database runs it.
    auto job = [id, openingCash](SQLite::Database& db) { return summarise(db, id, openingCash); };
    co_return co_await db_->run(job);
}

}  // namespace savdix
