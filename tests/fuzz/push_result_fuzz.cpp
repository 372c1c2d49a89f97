// The server's answer to a push, applied to the outbox: "results" must be a list, anything
// else fails before a row is touched.
#include "core/common/bounded_json.h"
#include "core/common/errors.h"
#include "core/sync/outbox_batch.h"
#include "fuzz_input.h"

#include <SQLiteCpp/Database.h>

#include <QDateTime>

using namespace savdix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SQLite::Database& db = fuzz::tillDatabase();
    // The database is shared by every input of the run, so the queue is emptied and refilled with
    // the same two pending rows. Without this, rows left by earlier inputs would change the counts
    // checked below.
    db.exec("DELETE FROM sync_queue");
    db.exec("INSERT INTO sync_queue (event_uid, entity_type, entity_id, operation, payload, sequence, status, "
            "created_at) VALUES ('e1', 'sale', 's1', 'create', '{}', 1, 'pending', '2026-12-15T09:00:00.000Z'), "
            "('e2', 'sale', 's2', 'create', '{}', 2, 'pending', '2026-12-15T09:00:00.000Z')");
    // The batch as it was pushed names the same two events as the seeded rows, so at most two
    // results can match.
    const std::vector<outbox::DueRow> batch = {{"e1", "s1", 0}, {"e2", "s2", 3}};
    try {
        const nlohmann::ordered_json answer = parseBoundedJson(fuzz::bytes(data, size), "The push answer");
        const auto results = answer.is_object() ? answer.find("results") : answer.end();
        // An answer that is not an object, or that has no "results", ends the input with the
        // outbox untouched.
        if (results == answer.end()) {
            return 0;
        }
        const int answered = outbox::applyResults(db, batch, *results, QDateTime::fromSecsSinceEpoch(1797000000));
        fuzz::require(answered >= 0 && answered <= 2, "only the batch's own events are counted");
    } catch (const FormatError&) {
        // This is reached when the input is not JSON and also when applyResults refuses "results".
        // Either way, both seeded rows must still be pending.
        fuzz::require(outbox::pendingCount(db) == 2, "a refused answer changes no row");
    }
    return 0;
}
