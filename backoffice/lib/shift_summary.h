#pragma once

#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include <string>

namespace savdix::backoffice {

// Totals of one shift from the sales and refunds the tills have pushed for it:
// "sales_count", "total_sales", "refund_count", "refund_total", "cash_sales" (net cash:
// cash taken by sales minus cash paid out by refunds), "expected_cash" (opening cash plus
// net cash) and "by_payment" (sales only, per method).
nlohmann::json shiftSummary(SQLite::Database& db, const std::string& shiftId, double openingCash);

}  // namespace savdix::backoffice
