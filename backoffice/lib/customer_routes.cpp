/*
 * Registers GET /api/v1/customers, which lists the caller's tenant's customers by name, then id,
 * optionally limited to one branch.
 */
#include "customer_routes.h"

#include "sql_values.h"

#include <SQLiteCpp/Statement.h>

namespace savdix::backoffice {

using nlohmann::json;

void addCustomerRoutes(Router& router, ServerContext& context) {
    router.get("/api/v1", "/customers", Access::Token, [&context](const Call& call) {
        const std::string branchId = call.query("branch_id");
        return context.db.use([&](SQLite::Database& db) {
            // branch_id is bound twice because the placeholders are positional. An empty value
            // makes "? = ''" true and turns the branch filter off. Any other value keeps only rows
            // with that branch, which leaves out rows whose branch_id is NULL.
            SQLite::Statement query(
                db,
                "SELECT id, name, phone, card_code, branch_id, debt_balance, updated_at "
                "FROM customers WHERE tenant_id = ? AND (? = '' OR branch_id = ?) "
                "ORDER BY name, id");
            query.bind(1, call.caller().tenantId);
            query.bind(2, branchId);
            query.bind(3, branchId);
            json data = json::array();
            while (query.executeStep()) {
                data.push_back({{"id", query.getColumn(0).getString()},
                                {"name", query.getColumn(1).getString()},
                                {"phone", textOrNull(query.getColumn(2))},
                                {"card_code", textOrNull(query.getColumn(3))},
                                {"branch_id", textOrNull(query.getColumn(4))},
                                {"debt_balance", query.getColumn(5).getDouble()},
                                {"updated_at", query.getColumn(6).getString()}});
            }
            return Reply{200, {{"data", data}}, {}, {}};
        });
    });
}

}  // namespace savdix::backoffice
