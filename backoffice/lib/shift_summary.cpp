/*
 * Sums up one shift with three queries on sales and payments: count and total per sale type, paid
 * amounts per method for sales only, and net cash. They are folded into one JSON object whose
 * expected_cash adds the caller's opening cash.
 */
#include "shift_summary.h"

#include <SQLiteCpp/Statement.h>

namespace savdix::backoffice {

using nlohmann::json;

nlohmann::json shiftSummary(SQLite::Database& db, const std::string& shiftId, double openingCash) {
    SQLite::Statement totals(db,
                             "SELECT COUNT(*), COALESCE(SUM(total), 0) FROM sales "
                             "WHERE shift_id = ? AND type = ?");
    // One prepared statement serves both types: reset clears the last step so it can be rebound
    // and run again. The aggregate always yields one row, and COALESCE turns an empty shift into a
    // total of 0.
    auto countType = [&](const char* type) {
        totals.reset();
        totals.bind(1, shiftId);
        totals.bind(2, type);
        totals.executeStep();
        return std::make_pair(totals.getColumn(0).getInt64(), totals.getColumn(1).getDouble());
    };
    const auto [salesCount, totalSales] = countType("sale");
    const auto [refundCount, refundTotal] = countType("refund");

    SQLite::Statement methods(
        db,
        "SELECT p.method, COALESCE(SUM(p.amount), 0) FROM payments p "
        "JOIN sales s ON s.id = p.sale_id "
        "WHERE s.shift_id = ? AND s.type = 'sale' GROUP BY p.method ORDER BY p.method");
    methods.bind(1, shiftId);
    // by_payment stays an empty object, not null, when the shift has no sales.
    json byPayment = json::object();
    while (methods.executeStep()) {
        byPayment[methods.getColumn(0).getString()] = methods.getColumn(1).getDouble();
    }

    // Refunds count negatively and other methods are left out: cash sales of 300 and a cash refund
    // of 50 give netCash 250, so opening cash of 1000 gives expected_cash 1250.
    SQLite::Statement cash(
        db,
        "SELECT COALESCE(SUM(CASE WHEN s.type = 'refund' THEN -p.amount "
        "ELSE p.amount END), 0) FROM payments p JOIN sales s ON s.id = p.sale_id "
        "WHERE s.shift_id = ? AND p.method = 'cash'");
    cash.bind(1, shiftId);
    cash.executeStep();
    const double netCash = cash.getColumn(0).getDouble();

    return {{"sales_count", salesCount},   {"total_sales", totalSales},
            {"refund_count", refundCount}, {"refund_total", refundTotal},
            {"cash_sales", netCash},       {"expected_cash", openingCash + netCash},
            {"by_payment", byPayment}};
}

}  // namespace savdix::backoffice
