#include "core/db/wal_checkpointer.h"

#include <SQLiteCpp/Exception.h>

#include <QtGlobal>

#include <sqlite3.h>

namespace savdix {

WalCheckpointer::WalCheckpointer(std::string filePath, WalLimits limits)
    : filePath_(std::move(filePath)), limits_(limits), worker_("savdix-wal") {}

WalCheckpointer::~WalCheckpointer() {
    worker_.post([this] { connection_.reset(); });
}

void WalCheckpointer::attach(SQLite::Database& writer) {
    // Replaces SQLite's automatic checkpoint, which is itself a hook of this kind.
    sqlite3_wal_hook(writer.getHandle(), &WalCheckpointer::afterCommit, this);
}

int WalCheckpointer::afterCommit(void* self, sqlite3* writer, const char* schema, int pages) {
    static_cast<WalCheckpointer*>(self)->onCommit(writer, schema, pages);
    return SQLITE_OK;  // the commit itself has succeeded whatever happens here
}

void WalCheckpointer::onCommit(sqlite3* writer, const char* schema, int pages) {
    if (pages < logPages_.load()) {
        // The log was started again: what was asked and copied belongs to the old one.
        requestedAtPages_ = 0;
        copiedPages_.store(0);
    }
    logPages_.store(pages);
    const int copied = copiedPages_.load();
    const bool nearlyCopied = copied > 0 && pages - copied <= limits_.finishInlineBelowPages;
    if (pages >= limits_.inlineAfterPages ||
        (pages >= limits_.backgroundAfterPages && nearlyCopied)) {
        // Best effort: a checkpoint that is busy or fails leaves the log as it is.
        sqlite3_wal_checkpoint_v2(writer, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        copiedPages_.store(0);
        return;
    }
    request(pages);
}

void WalCheckpointer::request(int pages) {
    if (pages < limits_.backgroundAfterPages ||
        pages < requestedAtPages_ + limits_.requestEveryPages) {
        return;
    }
    requestedAtPages_ = pages;
    // One queued checkpoint answers every request made before it starts.
    if (queued_.exchange(true)) {
        return;
    }
    worker_.post([this] {
        queued_.store(false);
        checkpoint();
    });
}

void WalCheckpointer::checkpoint() {
    try {
        if (!connection_) {
            connection_ = std::make_unique<SQLite::Database>(filePath_, SQLite::OPEN_READWRITE);
            // The database file is synced after the pages are copied back into it.
            connection_->exec("PRAGMA synchronous = FULL");
        }
    } catch (const SQLite::Exception& e) {
        qWarning("The log checkpoint could not open the database: %s", e.what());
        return;
    }
    // Passive: never waits for the writer, so no sale is held up by it.
    for (int round = 0; round < limits_.roundsPerRequest; ++round) {
        int logPages = 0;
        int copiedPages = 0;
        const int result = sqlite3_wal_checkpoint_v2(
            connection_->getHandle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copiedPages);
        if (result == SQLITE_BUSY) {
            return;
        }
        if (result != SQLITE_OK) {
            qWarning("The log checkpoint failed: %s", sqlite3_errstr(result));
            connection_.reset();  // the next request opens the file anew
            return;
        }
        copiedPages_.store(copiedPages);
        completed_.fetch_add(1);
        // Commits made during the round are left for the next one, unless few enough for the
        // writer to finish or held back by a reader (then nothing more can be copied now).
        if (copiedPages < logPages ||
            logPages_.load() - copiedPages <= limits_.finishInlineBelowPages) {
            return;
        }
    }
}

}  // namespace savdix
