/*
 * Takes the tills' sync push. The route parses the body, stamps one time and hands the work to
 * applyPush, which checks that the terminal belongs to the caller's tenant, opens one transaction
 * and runs each event through pushOne. pushOne validates the event, answers an event_uid already
 * in sync_events with conflict, and applies the rest through EventApplier inside a savepoint.
 * Results come back one per event, in request order, and the transaction commits once after the
 * loop.
 */
#include "sync_routes.h"

#include "api_error.h"
#include "event_applier.h"
#include "json_input.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

namespace savdix::backoffice {

using nlohmann::json;

namespace {

const std::string kApi = "/api/v1";
constexpr std::size_t kMaxEvents = 500;

// An empty error text becomes JSON null, so applied and conflict results carry "error": null.
json result(const json& uid, const char* status, const std::string& error = {}) {
    return {
        {"event_uid", uid}, {"status", status}, {"error", error.empty() ? json() : json(error)}};
}

bool alreadyHeld(SQLite::Database& db, const std::string& uid) {
    SQLite::Statement query(db, "SELECT 1 FROM sync_events WHERE event_uid = ?");
    query.bind(1, uid);
    return query.executeStep();
}

// One event inside a savepoint, so a rejected event leaves no trace while the rest of the
// batch is kept.
json pushOne(SQLite::Database& db, EventApplier& applier, const json& event, const UserRecord& user,
             const std::string& terminalId, const std::string& now) {
    if (!event.is_object()) {
        return result(nullptr, "rejected", "an event must be an object");
    }
    const auto uidIt = event.find("event_uid");
    if (uidIt == event.end() || !uidIt->is_string() || uidIt->get<std::string>().empty()) {
        return result(nullptr, "rejected", "event_uid must be a non-empty text");
    }
    const std::string uid = uidIt->get<std::string>();
    // A recorded uid is checked before any write, so an event sent again is not applied a second
    // time.
    if (alreadyHeld(db, uid)) {
        return result(uid, "conflict");
    }
    const auto typeIt = event.find("entity_type");
    const auto payloadIt = event.find("payload");
    if (typeIt == event.end() || !typeIt->is_string()) {
        return result(uid, "rejected", "entity_type must be a text");
    }
    if (payloadIt == event.end() || !payloadIt->is_object()) {
        return result(uid, "rejected", "payload must be an object");
    }
    const auto entityId = event.find("entity_id");
    db.exec("SAVEPOINT push_event");
    try {
        applier.apply(typeIt->get<std::string>(), *payloadIt);
        // The sync_events row is written inside the same savepoint as the event's changes, so both
        // stay or both are undone.
        SQLite::Statement record(db,
                                 "INSERT INTO sync_events (event_uid, tenant_id, terminal_id, "
                                 "entity_type, entity_id, received_at) VALUES (?, ?, ?, ?, ?, ?)");
        record.bind(1, uid);
        record.bind(2, user.tenantId);
        record.bind(3, terminalId);
        record.bind(4, typeIt->get<std::string>());
        if (entityId != event.end() && entityId->is_string()) {
            record.bind(5, entityId->get<std::string>());
        } else {
            record.bind(5);
        }
        record.bind(6, now);
        record.exec();
        db.exec("RELEASE push_event");
        return result(uid, "applied");
    } catch (const EventRejected& rejected) {
        // ROLLBACK TO undoes the event's writes but keeps the savepoint open; the RELEASE after it
        // drops it, so the next event can open push_event again.
        db.exec("ROLLBACK TO push_event");
        db.exec("RELEASE push_event");
        return result(uid, "rejected", rejected.what());
    } catch (const SQLite::Exception& error) {
        db.exec("ROLLBACK TO push_event");
        db.exec("RELEASE push_event");
        // Masking with 0xFF keeps the primary result code, so extended codes such as a unique
        // violation still count as a constraint failure. Any other SQLite error is rethrown out of
        // applyPush, and the uncommitted Transaction then rolls back the whole batch.
        if ((error.getErrorCode() & 0xFF) != SQLITE_CONSTRAINT) {
            throw;
        }
        // Ids the event reuses (a line or payment already stored under another sale).
        return result(uid, "rejected", std::string("conflicting ids: ") + error.what());
    }
}

Reply push(ServerContext& context, const Call& call) {
    const json body = parseJsonObject(call.request.body);
    const UserRecord& user = call.caller();
    // Taken once per request, so every event of the batch is stamped with the same received_at.
    const std::string now = isoUtc(context.clock());
    return context.db.use(
        [&](SQLite::Database& db) { return Reply{200, applyPush(db, user, body, now), {}, {}}; });
}

}  // namespace

json applyPush(SQLite::Database& db, const UserRecord& user, const json& body, const std::string& now) {
    const std::string terminalId = requireString(body, "terminal_id");
    const json& events = requireArray(body, "events");
    // Checked before any database work: 501 events get 413 and nothing is written.
    if (events.size() > kMaxEvents) {
        throw ApiError(413, "At most " + std::to_string(kMaxEvents) + " events per request");
    }
    SQLite::Statement terminal(db,
                               "SELECT 1 FROM terminals t JOIN branches b ON b.id = t.branch_id "
                               "WHERE t.id = ? AND b.tenant_id = ?");
    terminal.bind(1, terminalId);
    terminal.bind(2, user.tenantId);
    // The join with branches ties the terminal to the caller's tenant; another company's terminal
    // is answered like an unknown one.
    if (!terminal.executeStep()) {
        throw ApiError(422, "Unknown terminal_id");
    }
    SQLite::Transaction tx(db);
    EventApplier applier(db, user, now);
    json results = json::array();
    for (const json& event : events) {
        results.push_back(pushOne(db, applier, event, user, terminalId, now));
    }
    tx.commit();
    return {{"results", results}};
}

void addSyncRoutes(Router& router, ServerContext& context) {
    router.post(kApi, "/sync/push", Access::Token,
                [&context](const Call& call) { return push(context, call); });
}

}  // namespace savdix::backoffice
