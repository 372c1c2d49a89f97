/*
 * Keeps the bookkeeping of the sync_queue outbox as plain functions over a SQLite connection.
 * selectDue reads the due rows into a push request's events. After the push, markFailed records a
 * failed request on every row of the batch, or applyResults records the server's answer for each
 * event. Both writers work inside one transaction and store the next attempt as a UTC ISO text,
 * which selectDue compares as text with the current moment. pendingCount and clearBackoff read and
 * reset that state for the status display and a manual retry.
 */
#include "core/sync/outbox_batch.h"

#include "core/common/bounded_json.h"
#include "core/common/clock.h"
#include "core/common/errors.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <unordered_set>

namespace savdix::outbox {

namespace {

using json = nlohmann::ordered_json;

// Adds the delay to the current UTC moment and writes it in Clock's UTC ISO form, the same form
// selectDue compares against.
std::string isoAfter(const QDateTime& nowUtc, std::chrono::seconds delay) {
    return Clock::toUtcIso(nowUtc.addSecs(delay.count())).toStdString();
}

// A rejection's reason as stored: the server's text, any other value in its written form.
std::string rejectionText(const json& result) {
    // A missing or null "error" gets a fixed text; a non-string value such as an object is stored
    // as its JSON dump.
    const auto error = result.find("error");
    if (error == result.end() || error->is_null()) {
        return "server rejected";
    }
    return error->is_string() ? error->get<std::string>() : error->dump();
}

}  // namespace

std::chrono::seconds backoffDelay(int attempts) {
    // Clamping attempts to 1..9 bounds the shift. Attempt 1 waits 2·2¹ = 4 s and attempt 8 waits
    // 512 s; attempt 9 or more would be 1024 s and is clamped to 600 s. Zero or negative attempts
    // wait 4 s.
    const int k = std::clamp(attempts, 1, 9);
    const long long delay = 2LL * (1LL << k);
    return std::chrono::seconds(std::clamp(delay, 2LL, 600LL));
}

// A row is held back only when its own payload is valid JSON with a customer_id, and an
// unacknowledged row of lower sequence either carries the same customer_id or is that customer's
// own entity. A row whose payload is not valid JSON is never held back and never holds others
// back, so it still reaches the damaged list.
Batch selectDue(SQLite::Database& db, const std::string& nowIso, int limit) {
    // The events of one customer (credit sales naming it, repayments) reach the server in their
    // order: it applies events as they come and never takes a debt below 0, so a repayment
    // that overtook the credit sale it pays off would be clipped there and the sale owed again,
    // and a credit sale that overtook a repayment larger than the debt would escape the clip.
    SQLite::Statement select(
        db,
        "SELECT event_uid, entity_type, entity_id, operation, sequence, payload, created_at, "
        "attempts FROM sync_queue q WHERE status IN ('pending', 'failed') AND "
        "(next_attempt_at IS NULL OR next_attempt_at <= ?) AND NOT ("
        "  json_valid(payload) AND json_extract(payload, '$.customer_id') IS NOT NULL AND EXISTS ("
        "    SELECT 1 FROM sync_queue e WHERE e.status IN ('pending', 'failed') "
        "    AND e.sequence < q.sequence AND json_valid(e.payload) AND ("
        "      json_extract(e.payload, '$.customer_id') = json_extract(q.payload, '$.customer_id') "
        "      OR (e.entity_type = 'customer' AND "
        "          e.entity_id = json_extract(q.payload, '$.customer_id'))))) "
        "ORDER BY sequence ASC LIMIT ?");
    // A NULL next_attempt_at (never failed, or cleared by clearBackoff) is due at once. LIMIT also
    // counts damaged rows, so a batch can carry fewer than limit events.
    select.bind(1, nowIso);
    select.bind(2, limit);
    Batch batch;
    while (select.executeStep()) {
        DueRow row;
        row.eventUid = select.getColumn(0).getString();
        row.entityId = select.getColumn(2).getString();
        // A NULL attempts counts as 0, so the first failure stores 1.
        row.attempts = select.getColumn(7).isNull() ? 0 : select.getColumn(7).getInt();
        json payload;
        try {
            // A payload that fails the bounded parse goes to damaged with its uid and attempts, so
            // it can be marked failed without being sent. It enters neither events nor rows, which
            // keeps those two lists in step, one event per row.
            payload = parseBoundedJson(select.getColumn(5).getString(), "a stored event");
        } catch (const FormatError&) {
            batch.damaged.push_back(std::move(row));
            continue;
        }
        batch.events.push_back(json{{"event_uid", row.eventUid},
                                    {"entity_type", select.getColumn(1).getString()},
                                    {"entity_id", row.entityId},
                                    {"operation", select.getColumn(3).getString()},
                                    {"sequence", select.getColumn(4).getInt64()},
                                    {"payload", std::move(payload)},
                                    {"created_at", select.getColumn(6).getString()}});
        batch.rows.push_back(std::move(row));
    }
    return batch;
}

void markFailed(SQLite::Database& db, const std::vector<DueRow>& rows, const std::string& message,
                const QDateTime& nowUtc) {
    // All of the batch's updates commit together: either every row gets its new attempt or none
    // does.
    SQLite::Transaction transaction(db);
    SQLite::Statement update(db,
                             "UPDATE sync_queue SET status = ?, attempts = ?, last_error = ?, "
                             "next_attempt_at = ? WHERE event_uid = ?");
    for (const DueRow& row : rows) {
        const int attempts = row.attempts + 1;
        // Example: a row at 9 attempts fails again, reaching 10 = failedAfterAttempts, so it
        // becomes 'failed' with a 600 s wait. selectDue still picks 'failed' rows, so this status
        // marks the row without ending its retries.
        update.bind(1, attempts < failedAfterAttempts ? "pending" : "failed");
        update.bind(2, attempts);
        update.bind(3, message);
        update.bind(4, isoAfter(nowUtc, backoffDelay(attempts)));
        update.bind(5, row.eventUid);
        update.exec();
        update.reset();
    }
    transaction.commit();
}

int applyResults(SQLite::Database& db, const std::vector<DueRow>& batch, const json& results,
                 const QDateTime& nowUtc) {
    // A null "results" writes nothing and returns 0, which makes runPass end its loop.
    if (results.is_null()) {
        return 0;
    }
    if (!results.is_array()) {
        throw FormatError("the push answer's \"results\" is not a list");
    }
    // Only the batch's own uids count toward the result. Erasing on first sight means a uid
    // repeated in the results is counted once, and a uid outside the batch is still written to but
    // not counted.
    std::unordered_set<std::string> waiting;
    for (const DueRow& row : batch) {
        waiting.insert(row.eventUid);
    }
    const std::string now = Clock::toUtcIso(nowUtc).toStdString();
    // All rejections in one answer share one retry moment, rejectionDelay (120 s) after now,
    // instead of the attempt-based back-off that markFailed uses.
    const std::string retryAt = isoAfter(nowUtc, rejectionDelay);

    SQLite::Transaction transaction(db);
    SQLite::Statement ack(db, "UPDATE sync_queue SET status = 'acked' WHERE event_uid = ?");
    SQLite::Statement entityOf(db, "SELECT entity_id FROM sync_queue WHERE event_uid = ?");
    SQLite::Statement synced(db,
                             "UPDATE sales SET sync_status = 'synced', synced_at = ? WHERE id = ?");
    SQLite::Statement reject(db,
                             "UPDATE sync_queue SET status = ?, attempts = attempts + 1, "
                             "last_error = ?, next_attempt_at = ? WHERE event_uid = ?");
    int answered = 0;
    for (const json& result : results) {
        // An entry that is not an object, or has no string event_uid, is skipped without touching
        // any row.
        if (!result.is_object()) {
            continue;
        }
        const auto uidField = result.find("event_uid");
        if (uidField == result.end() || !uidField->is_string()) {
            continue;
        }
        const std::string uid = uidField->get<std::string>();
        if (waiting.erase(uid) > 0) {
            ++answered;
        }
        const auto statusField = result.find("status");
        const std::string status = statusField != result.end() && statusField->is_string()
                                       ? statusField->get<std::string>()
                                       : std::string();
        // A conflict is acknowledged just like an applied event, so it leaves the queue; any other
        // status, including a missing one, counts as a rejection.
        if (status == "applied" || status == "conflict") {
            ack.bind(1, uid);
            ack.exec();
            ack.reset();
            entityOf.bind(1, uid);
            // The queued row's entity_id is used as the sales id. For events about other entities
            // no sales row matches, and the update changes nothing.
            if (entityOf.executeStep()) {
                synced.bind(1, now);
                synced.bind(2, entityOf.getColumn(0).getString());
                synced.exec();
                synced.reset();
            }
            entityOf.reset();
        } else {
            // A rejection goes straight to 'failed' whatever its attempt count, and attempts is
            // raised in SQL rather than taken from the DueRow.
            reject.bind(1, "failed");
            reject.bind(2, rejectionText(result));
            reject.bind(3, retryAt);
            reject.bind(4, uid);
            reject.exec();
            reject.reset();
        }
    }
    transaction.commit();
    return answered;
}

int pendingCount(SQLite::Database& db) {
    // Both 'pending' and 'failed' rows count as waiting; only 'acked' rows are left out.
    SQLite::Statement count(db, "SELECT COUNT(*) c FROM sync_queue WHERE status != 'acked'");
    return count.executeStep() ? count.getColumn(0).getInt() : 0;
}

void clearBackoff(SQLite::Database& db) {
    // Acked rows keep their moment. A NULL next_attempt_at makes every waiting row pass
    // selectDue's back-off test at once.
    db.exec(
        "UPDATE sync_queue SET next_attempt_at = NULL WHERE status IN ('pending', 'failed')");
}

}  // namespace savdix::outbox
