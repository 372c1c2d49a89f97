/*
 * Serves the cashier's shift: reading the open one, opening it and closing it. Each handler acts
 * for the token's user through call.caller() and runs inside context.db.use. shiftJson, loadShift
 * and openShiftOf turn shift rows into the JSON the handlers return, and shiftSummary supplies the
 * summary attached to a shift. open and close do their checks and their write in one SQLite
 * transaction, so a thrown ApiError leaves nothing written.
 */
#include "shift_routes.h"

#include "api_error.h"
#include "json_input.h"
#include "shift_summary.h"
#include "sql_values.h"
#include "uuid.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace savdix::backoffice {

using nlohmann::json;

namespace {

const std::string kApi = "/api/v1";
// Ends with a space so a WHERE clause can be appended. The column order is what shiftJson reads by
// index.
constexpr const char* kShiftColumns =
    "SELECT id, branch_id, terminal_id, user_id, opening_cash, counted_cash, status, opened_at, "
    "closed_at FROM shifts ";

json shiftJson(SQLite::Statement& row) {
    return {
        {"id", row.getColumn(0).getString()},
        {"branch_id", row.getColumn(1).getString()},
        {"terminal_id", row.getColumn(2).getString()},
        {"user_id", row.getColumn(3).getString()},
        {"opening_cash", row.getColumn(4).getDouble()},
        {"counted_cash", row.getColumn(5).isNull() ? json() : json(row.getColumn(5).getDouble())},
        {"status", row.getColumn(6).getString()},
        {"opened_at", row.getColumn(7).getString()},
        {"closed_at", textOrNull(row.getColumn(8))}};
}

// Binds exactly two parameters, so each `sql` passed must hold two placeholders. Only the first
// row is read, and no row gives nullopt.
std::optional<json> loadShift(SQLite::Database& db, const std::string& sql, const std::string& a,
                              const std::string& b) {
    SQLite::Statement query(db, std::string(kShiftColumns) + sql);
    query.bind(1, a);
    query.bind(2, b);
    if (!query.executeStep()) {
        return std::nullopt;
    }
    return shiftJson(query);
}

// A cashier's shift: the one they opened and have not closed yet.
std::optional<json> openShiftOf(SQLite::Database& db, const UserRecord& user) {
    // Newest first, in case more than one open shift exists for the user.
    return loadShift(
        db,
        "WHERE user_id = ? AND tenant_id = ? AND status = 'open' ORDER BY opened_at DESC LIMIT 1",
        user.id, user.tenantId);
}

Reply current(ServerContext& context, const Call& call) {
    return context.db.use([&](SQLite::Database& db) {
        const auto shift = openShiftOf(db, call.caller());
        // No open shift is a normal 200 answer with both fields null, not a 404.
        if (!shift) {
            return Reply{200, {{"shift", nullptr}, {"summary", nullptr}}, {}, {}};
        }
        json summary = shiftSummary(db, (*shift)["id"], (*shift)["opening_cash"]);
        return Reply{200, {{"shift", *shift}, {"summary", summary}}, {}, {}};
    });
}

Reply open(ServerContext& context, const Call& call) {
    const json body = parseJsonObject(call.request.body);
    const std::string branchId = requireString(body, "branch_id");
    const std::string terminalId = requireString(body, "terminal_id");
    const double openingCash = requireNumber(body, "opening_cash");
    // Body checks come before any database access; an opening cash of zero is accepted.
    if (openingCash < 0) {
        throw ApiError(422, "Kassadagi boshlangʻich summa manfiy boʻlishi mumkin emas.");
    }
    const UserRecord& user = call.caller();
    // A user bound to a branch may open shifts only there. A user with no branch passes this
    // check, and the terminal query below still limits them to active terminals of their own
    // tenant.
    if (user.branchId && *user.branchId != branchId) {
        throw ApiError(403, "Faqat oʻz filialingizda smena ochishingiz mumkin.");
    }
    return context.db.use([&](SQLite::Database& db) {
        SQLite::Transaction tx(db);
        SQLite::Statement terminal(
            db,
            "SELECT 1 FROM terminals t JOIN branches b ON b.id = t.branch_id "
            "WHERE t.id = ? AND t.branch_id = ? AND b.tenant_id = ? AND t.is_active = 1");
        terminal.bind(1, terminalId);
        terminal.bind(2, branchId);
        terminal.bind(3, user.tenantId);
        if (!terminal.executeStep()) {
            throw ApiError(404, "Terminal topilmadi.");
        }
        // The caller's own open shift is reported before a busy terminal, so a cashier who already
        // has a shift elsewhere gets this 409.
        if (openShiftOf(db, user)) {
            throw ApiError(409, "Sizda ochiq smena bor: avval uni yoping.");
        }
        if (loadShift(db, "WHERE terminal_id = ? AND tenant_id = ? AND status = 'open'", terminalId,
                      user.tenantId)) {
            throw ApiError(409, "Bu terminalda boshqa kassirning smenasi ochiq.");
        }
        const std::string id = newUuid();
        SQLite::Statement insert(
            db,
            "INSERT INTO shifts (id, tenant_id, branch_id, terminal_id, user_id, "
            "opening_cash, status, opened_at) VALUES (?, ?, ?, ?, ?, ?, 'open', ?)");
        insert.bind(1, id);
        insert.bind(2, user.tenantId);
        insert.bind(3, branchId);
        insert.bind(4, terminalId);
        insert.bind(5, user.id);
        insert.bind(6, openingCash);
        insert.bind(7, isoUtc(context.clock()));
        insert.exec();
        tx.commit();
        return Reply{
            201,
            {{"shift", *loadShift(db, "WHERE id = ? AND tenant_id = ?", id, user.tenantId)}},
            {},
            {}};
    });
}

Reply close(ServerContext& context, const Call& call) {
    const std::string shiftId = call.pathParam(0);
    const json body = parseJsonObject(call.request.body);
    const double countedCash = requireNumber(body, "counted_cash");
    if (countedCash < 0) {
        throw ApiError(422, "Sanalgan naqd pul manfiy boʻlishi mumkin emas.");
    }
    const UserRecord& user = call.caller();
    return context.db.use([&](SQLite::Database& db) {
        SQLite::Transaction tx(db);
        // Filtering on tenant makes another tenant's shift look missing (404) rather than
        // forbidden. After that, a closed shift gives 409 and someone else's open shift gives 403,
        // in that order.
        const auto shift = loadShift(db, "WHERE id = ? AND tenant_id = ?", shiftId, user.tenantId);
        if (!shift) {
            throw ApiError(404, "Smena topilmadi.");
        }
        if ((*shift)["status"] != "open") {
            throw ApiError(409, "Smena allaqachon yopilgan.");
        }
        if ((*shift)["user_id"] != user.id) {
            throw ApiError(403, "Smenani uni ochgan kassir yopadi.");
        }
        // Matches by id alone; the tenant was already checked by the load above, inside the same
        // transaction.
        SQLite::Statement update(
            db,
            "UPDATE shifts SET status = 'closed', counted_cash = ?, closed_at = ? "
            "WHERE id = ?");
        update.bind(1, countedCash);
        update.bind(2, isoUtc(context.clock()));
        update.bind(3, shiftId);
        update.exec();
        // The summary is taken after the update and inside the transaction, using the opening cash
        // of the loaded row.
        json summary = shiftSummary(db, shiftId, (*shift)["opening_cash"]);
        summary["counted_cash"] = countedCash;
        // The difference is counted minus expected: counting 500,000 against an expected 480,000
        // gives +20,000, and a shortfall shows as a negative number.
        summary["difference"] = countedCash - summary["expected_cash"].get<double>();
        tx.commit();
        return Reply{
            200,
            {{"shift", *loadShift(db, "WHERE id = ? AND tenant_id = ?", shiftId, user.tenantId)},
             {"summary", summary}},
            {},
            {}};
    });
}

}  // namespace

void addShiftRoutes(Router& router, ServerContext& context) {
    // The handlers hold context by reference, so it must outlive the router. All three routes need
    // a token, which makes call.caller() non-empty inside them.
    router.get(kApi, "/shifts/current", Access::Token,
               [&context](const Call& call) { return current(context, call); });
    router.post(kApi, "/shifts/open", Access::Token,
                [&context](const Call& call) { return open(context, call); });
    router.post(kApi, "/shifts/{id}/close", Access::Token,
                [&context](const Call& call) { return close(context, call); });
}

}  // namespace savdix::backoffice
