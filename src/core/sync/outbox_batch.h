#pragma once

#include <QDateTime>
#include <QString>

#include <SQLiteCpp/Database.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace savdix {

// The outbox's own bookkeeping, kept apart from the engine's scheduling so each rule can be
// checked on a plain database.
namespace outbox {

inline constexpr int batchSize = 100;
inline constexpr int failedAfterAttempts = 10;
inline constexpr std::chrono::seconds rejectionDelay{120};

// One due row, as much of it as the push needs.
struct DueRow {
    std::string eventUid;
    std::string entityId;
    int attempts = 0;
};

// A batch ready to send: the request's "events" and the rows they came from, and the due rows
// whose stored payload could not be read, which cannot be sent.
struct Batch {
    std::vector<DueRow> rows;
    nlohmann::ordered_json events = nlohmann::ordered_json::array();
    std::vector<DueRow> damaged;
};

// The error recorded on a row whose stored payload is not JSON.
inline constexpr const char* damagedPayloadError = "the stored payload is not valid JSON";

// How long a row waits after its n-th failed push: 4 s doubling up to 512 s, then 600 s.
std::chrono::seconds backoffDelay(int attempts);

// Rows that are not acknowledged and whose back-off has passed at `nowIso`, oldest sequence
// first, at most `limit`. Moments compare as texts, which is why every stored UTC moment
// has the same fixed form. A row whose payload is not JSON goes to `damaged`, not to the batch.
// An event naming a customer (a credit sale, a repayment) is held back while an earlier event
// of that customer (its creation, a sale naming it, a repayment) is not acknowledged yet.
Batch selectDue(SQLite::Database& db, const std::string& nowIso, int limit = batchSize);

// One more failed attempt for each row of the batch, with its error text and back-off moment,
// in one transaction.
void markFailed(SQLite::Database& db, const std::vector<DueRow>& rows, const std::string& message,
                const QDateTime& nowUtc);

// Applies the server's "results" in one transaction and returns how many of the batch's own
// events got a result. Acknowledged events become "acked" and their sale "synced"; any other
// status is a rejection retried after two minutes. "results" that is not a list throws
// FormatError before anything is written.
int applyResults(SQLite::Database& db, const std::vector<DueRow>& batch,
                 const nlohmann::ordered_json& results, const QDateTime& nowUtc);

// Rows the server has not acknowledged.
int pendingCount(SQLite::Database& db);

// Makes every waiting row due at once.
void clearBackoff(SQLite::Database& db);

}  // namespace outbox
}  // namespace savdix
