#include "core/db/app_database.h"

#include "core/db/schema.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QDir>
#include <QFileInfo>

#include <charconv>

namespace savdix {

namespace {

// Strict decimal integer: an optional minus sign and digits, nothing else.
std::optional<qint64> parseDecimal(const std::string& text) {
    qint64 value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin == end) {
        return std::nullopt;
    }
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

int userVersion(SQLite::Database& db) {
    return db.execAndGet("PRAGMA user_version").getInt();
}

}  // namespace

AppDatabase::AppDatabase(QString filePath, WalLimits walLimits)
    : filePath_(std::move(filePath)),
      checkpointer_(filePath_.toStdString(), walLimits),
      worker_("savdix-db") {}

AppDatabase::~AppDatabase() {
    // The connection belongs to the worker: close it there, after every queued job.
    worker_.post([this] { connection_.reset(); });
}

SQLite::Database& AppDatabase::connection() {
    if (!connection_) {
        openConnection();
    }
    return *connection_;
}

void AppDatabase::openConnection() {
    if (filePath_.isEmpty()) {
        throw DbError("The application data folder is not known");
    }
    const QString folder = QFileInfo(filePath_).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw DbError("Cannot create the data folder " + folder.toStdString());
    }

    // A half-opened connection is dropped with this object when anything below fails, so the
    // next job tries the whole open again.
    auto db = std::make_unique<SQLite::Database>(filePath_.toStdString(),
                                                 SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db->exec("PRAGMA foreign_keys = ON");
    // A committed sale must survive a power cut: WAL with a full sync makes each commit durable
    // with one sync, where the default rollback journal could bring a committed transaction back.
    db->exec("PRAGMA journal_mode = WAL");
    db->exec("PRAGMA synchronous = FULL");
    // The log is reused from its start after each full checkpoint but never gets shorter on its
    // own: one long backlog would keep hundreds of megabytes on the disk for good. Past this
    // size it is cut back whenever it starts again.
    db->exec("PRAGMA journal_size_limit = " + std::to_string(schema::logSizeLimitBytes));
    db->setBusyTimeout(5000);

    const int found = userVersion(*db);
    if (found != schema::currentVersion) {
        db->exec("BEGIN EXCLUSIVE");
        try {
            if (found == 0) {
                schema::create(*db);
            } else if (found < schema::currentVersion) {
                schema::upgrade(*db, found);
            }
            db->exec("PRAGMA user_version = " + std::to_string(schema::currentVersion));
            db->exec("COMMIT");
        } catch (...) {
            try {
                db->exec("ROLLBACK");
            } catch (const SQLite::Exception&) {
                // The failure itself is what the caller needs to see.
            }
            throw;
        }
    }
    // Indexes added after version 11 was fixed: created when missing, at every open, so a file
    // of any age gets them without a new schema version.
    schema::ensureIndexes(*db);
    checkpointer_.attach(*db);
    connection_ = std::move(db);
}

QCoro::Task<void> AppDatabase::open() {
    return run([](SQLite::Database&) {});
}

QCoro::Task<std::optional<QString>> AppDatabase::getKv(QString key) {
    return run([key = key.toStdString()](SQLite::Database& db) {
        SQLite::Statement query(db, "SELECT value FROM kv_store WHERE key = ?");
        query.bind(1, key);
        std::optional<QString> value;
        if (query.executeStep() && !query.getColumn(0).isNull()) {
            value = QString::fromStdString(query.getColumn(0).getString());
        }
        return value;
    });
}

QCoro::Task<void> AppDatabase::setKv(QString key, QString value) {
    return run([key = key.toStdString(), value = value.toStdString()](SQLite::Database& db) {
        SQLite::Statement insert(db, "INSERT OR REPLACE INTO kv_store (key, value) VALUES (?, ?)");
        insert.bind(1, key);
        insert.bind(2, value);
        insert.exec();
    });
}

namespace {

// The counter's own commit is written to the log without waiting for the disk. That is safe:
// the log is appended in order, so the sync of the event's commit that follows makes this one
// durable too; a power cut before that can only hand the same number out again, and then no
// event carries it yet. It spares a sale one of its two disk syncs.
class UnsyncedCommits {
public:
    explicit UnsyncedCommits(SQLite::Database& db) : db_(db) { db_.exec("PRAGMA synchronous = NORMAL"); }
    ~UnsyncedCommits() {
        try {
            db_.exec("PRAGMA synchronous = FULL");
        } catch (const SQLite::Exception&) {
            // Only a closed connection refuses this pragma; it is opened with FULL again.
        }
    }
    UnsyncedCommits(const UnsyncedCommits&) = delete;
    UnsyncedCommits& operator=(const UnsyncedCommits&) = delete;

private:
    SQLite::Database& db_;
};

}  // namespace

QCoro::Task<qint64> AppDatabase::nextSequence() {
    return run([](SQLite::Database& db) {
        const UnsyncedCommits unsynced(db);
        SQLite::Transaction transaction(db);
        SQLite::Statement select(db, "SELECT value FROM kv_store WHERE key = 'sync_sequence'");
        qint64 current = 0;
        if (select.executeStep()) {
            const auto& column = select.getColumn(0);
            const auto parsed = column.isNull() ? std::nullopt : parseDecimal(column.getString());
            if (!parsed) {
                throw DbError("The stored outbox sequence is not a decimal integer");
            }
            current = *parsed;
        }
        const qint64 next = current + 1;
        SQLite::Statement write(
            db, "INSERT OR REPLACE INTO kv_store (key, value) VALUES ('sync_sequence', ?)");
        write.bind(1, std::to_string(next));
        write.exec();
        transaction.commit();
        return next;
    });
}

}  // namespace savdix
