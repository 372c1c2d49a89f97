#pragma once

#include "core/common/serial_worker.h"

#include <SQLiteCpp/Database.h>

#include <atomic>
#include <memory>
#include <string>

struct sqlite3;

namespace savdix {

// Page counts of the write-ahead log (about 4 KiB a page) that steer its upkeep.
struct WalLimits {
    // The log's length, in pages, at which the thread is asked to copy it back.
    int backgroundAfterPages = 4000;
    // The thread is asked again only after the log grew this much more: a thread that cannot
    // catch up must not keep the disk syncing the database file without pause.
    int requestEveryPages = 1000;
    // What is left for a commit to copy itself once the thread is this close to the end.
    int finishInlineBelowPages = 64;
    // Rounds the thread makes at most for one request, chasing the log's end.
    int roundsPerRequest = 6;
    // Past this, every commit checkpoints inline.
    int inlineAfterPages = 32000;
};

// Keeps the write-ahead log short without making a sale wait for it. Left to SQLite, the commit
// that crosses the log's size limit copies a thousand pages back into the database file and
// syncs it, inside a cashier's sale. Here that commit only asks a thread of this object's own,
// which does the copying and the syncing on a second connection while sales go on.
//
// Only a log copied to its very end is started again from its beginning (a log that keeps
// growing also costs every commit a metadata sync), and while sales keep coming the thread
// seldom catches the end. So it goes round again while the rest is large (each round is
// shorter than the one before), and once all but a few pages are copied, the next commit copies
// those few itself, a short job. Should the log grow far past the limit anyway (the thread
// cannot open the file, say), commits checkpoint inline as SQLite would.
class WalCheckpointer {
public:
    WalCheckpointer(std::string filePath, WalLimits limits);
    ~WalCheckpointer();

    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Takes over the log's upkeep for the connection that writes; this object must outlive
    // that connection's commits.
    void attach(SQLite::Database& writer);

    // Checkpoints finished by the thread; for diagnostics and tests.
    int completed() const { return completed_.load(); }

private:
    static int afterCommit(void* self, sqlite3* writer, const char* schema, int pages);
    void onCommit(sqlite3* writer, const char* schema, int pages);  // writer thread only
    void request(int pages);                                         // writer thread only
    void checkpoint();  // checkpointer thread only

    std::string filePath_;
    WalLimits limits_;
    std::atomic<int> logPages_{0};  // written by the writer, read by the checkpointer
    int requestedAtPages_ = 0;  // writer thread only
    std::atomic<int> copiedPages_{0};
    std::atomic<bool> queued_{false};
    std::atomic<int> completed_{0};
    std::unique_ptr<SQLite::Database> connection_;  // touched only on the checkpointer thread
    SerialWorker worker_;
};

}  // namespace savdix
