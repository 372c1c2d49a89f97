#pragma once

#include "core/common/errors.h"
#include "core/common/serial_worker.h"
#include "core/db/wal_checkpointer.h"

#include <QCoroTask>
#include <QString>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

#include <memory>
#include <optional>
#include <type_traits>

namespace savdix {

// The till's one SQLite file. A single worker thread owns the only connection; every caller
// hands it a job with `run` and awaits the result, so statements and transactions execute one
// at a time in the order they were asked for. The file is opened by the first job, not before.
class AppDatabase {
public:
    static constexpr const char* fileName = "savdix_cashier.db";

    explicit AppDatabase(QString filePath, WalLimits walLimits = {});
    ~AppDatabase();

    AppDatabase(const AppDatabase&) = delete;
    AppDatabase& operator=(const AppDatabase&) = delete;

    const QString& filePath() const { return filePath_; }

    // Runs fn(SQLite::Database&) on the worker, opening the file first when needed. SQLite's
    // failures arrive as DbError; whatever else fn throws arrives unchanged.
    template <typename Fn>
    auto run(Fn fn) -> QCoro::Task<std::invoke_result_t<Fn&, SQLite::Database&>>;

    // Opens the file now (creating or upgrading its schema); later calls do nothing.
    QCoro::Task<void> open();

    QCoro::Task<std::optional<QString>> getKv(QString key);
    QCoro::Task<void> setKv(QString key, QString value);
    // The device-wide outbox counter: 1 first, then 2, 3, ... in a transaction of its own.
    QCoro::Task<qint64> nextSequence();

    // Checkpoints of the write-ahead log finished away from the worker; for diagnostics.
    int backgroundCheckpoints() const { return checkpointer_.completed(); }

private:
    SQLite::Database& connection();  // worker thread only
    void openConnection();

    QString filePath_;
    // Declared before the worker so that it outlives every commit the worker runs.
    WalCheckpointer checkpointer_;
    std::unique_ptr<SQLite::Database> connection_;  // touched only on the worker thread
    SerialWorker worker_;
};

template <typename Fn>
auto AppDatabase::run(Fn fn) -> QCoro::Task<std::invoke_result_t<Fn&, SQLite::Database&>> {
    using R = std::invoke_result_t<Fn&, SQLite::Database&>;
    return worker_.run([this, fn = std::move(fn)]() mutable -> R {
        try {
            return fn(connection());
        } catch (const SQLite::Exception& e) {
            throw DbError(e.what(), e.getErrorCode(), e.getExtendedErrorCode());
        }
    });
}

}  // namespace savdix
