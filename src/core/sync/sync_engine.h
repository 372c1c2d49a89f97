#pragma once

#include "core/sync/sync_intervals.h"
#include "core/sync/sync_status.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>

class QTimer;

namespace savdix {

class ApiClient;
class AppDatabase;
class CatalogSync;
class Clock;
class ConnectivityService;

// Empties the outbox: pushes due events to the server in batches of 100 in sequence order,
// records each answer and backs off after failures. Also refreshes the catalog in the
// background. One engine serves one signed-in terminal; the container disposes it at every
// change of the sign-in state and builds a new one.
//
// Create it with std::make_shared: a pass or download that is running when the last owner lets
// go keeps the engine alive until it has finished its database work.
class SyncEngine : public QObject, public std::enable_shared_from_this<SyncEngine> {
    Q_OBJECT
public:
    SyncEngine(std::shared_ptr<ApiClient> api, std::shared_ptr<CatalogSync> catalog,
               std::shared_ptr<ConnectivityService> connectivity, std::shared_ptr<AppDatabase> db,
               QString terminalId, std::shared_ptr<Clock> clock, SyncIntervals intervals = {});
    ~SyncEngine() override;

    const QString& terminalId() const { return terminalId_; }
    bool isDisposed() const { return disposed_; }

    // Starts the push and catalog timers and the reaction to reconnection, replacing those of
    // an earlier start, and begins a push pass.
    void start();
    // One push pass; returns at once when a pass is already running. Failures of a request are
    // recorded on the rows; anything else (the database, a malformed answer) reaches the caller.
    QCoro::Task<void> flush();
    // A pass started without waiting for it (after a sale, from the timers): its failures are
    // recorded in the outbox rows, never shown.
    void flushInBackground();
    // Makes every waiting row due now and runs a pass.
    QCoro::Task<void> retryNow();
    // Counts the unacknowledged rows and emits the count.
    QCoro::Task<void> refreshStatus();
    // Downloads the catalog unless a download is running; emits the next update count after a
    // successful one. Never fails.
    QCoro::Task<void> pullCatalogNow();
    // Stops the timers and the reaction to reconnection; nothing is emitted afterwards.
    void dispose();

Q_SIGNALS:
    void status(savdix::SyncStatus status);
    void catalogUpdates(int count);

private:
    void stopTriggers();
    void emitStatus(int pending);
    // The catalog download's form for the timer and the reconnection; never shown either.
    void pullCatalogInBackground();
    QCoro::Task<void> runPass();

    std::shared_ptr<ApiClient> api_;
    std::shared_ptr<CatalogSync> catalog_;
    std::shared_ptr<ConnectivityService> connectivity_;
    std::shared_ptr<AppDatabase> db_;
    QString terminalId_;
    std::shared_ptr<Clock> clock_;
    SyncIntervals intervals_;

    QPointer<QTimer> pushTimer_;
    QPointer<QTimer> catalogTimer_;
    QMetaObject::Connection connectivityLink_;
    bool pushing_ = false;
    bool downloading_ = false;
    bool disposed_ = false;
    int catalogUpdateCount_ = 0;
};

}  // namespace savdix
