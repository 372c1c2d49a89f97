// A stored outbox payload, read back when the next batch is made: a payload that is not JSON
// goes aside as damaged, never into the batch, and never stops the rows behind it.
#include "core/sync/outbox_batch.h"
#include "fuzz_input.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using namespace savdix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SQLite::Database& db = fuzz::tillDatabase();
    db.exec("DELETE FROM sync_queue");
    SQLite::Statement insert(db, "INSERT INTO sync_queue (event_uid, entity_type, entity_id, operation, payload, "
                                 "sequence, status, created_at) VALUES (?, 'sale', ?, 'create', ?, ?, 'pending', "
                                 "'2026-12-15T09:00:00.000Z')");
    const std::string payload(reinterpret_cast<const char*>(data), size);
    const char* const uids[] = {"stored", "behind"};
    for (int i = 0; i < 2; ++i) {
        insert.bind(1, uids[i]);
        insert.bind(2, std::string("s") + uids[i]);
        insert.bind(3, i == 0 ? payload : std::string("{\"id\":\"s2\"}"));
        insert.bind(4, i + 1);
        insert.exec();
        insert.reset();
    }
    const outbox::Batch batch = outbox::selectDue(db, "2100-01-01T00:00:00.000Z");
    fuzz::require(batch.rows.size() + batch.damaged.size() == 2, "every due row is sent or set aside");
    fuzz::require(batch.events.size() == batch.rows.size(), "one event for every row sent");
    fuzz::require(!batch.rows.empty() && batch.rows.back().eventUid == "behind",
                  "a damaged payload never holds back the rows behind it");
    return 0;
}
