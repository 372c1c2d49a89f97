#include "core/sync/sync_engine.h"

#include "core/auth/json_text.h"
#include "core/catalog/catalog_sync.h"
#include "core/common/clock.h"
#include "core/common/errors.h"
#include "core/db/app_database.h"
#include "core/net/api_client.h"
#include "core/net/connectivity_service.h"
#include "core/net/http_error.h"
#include "core/sync/outbox_batch.h"

#include <QTimer>

#include <string>

namespace savdix {

namespace {

using json = nlohmann::ordered_json;

// Background triggers have nobody to tell: a failed request is already recorded on its rows,
// and anything else is tried again at the next trigger.
QCoro::Task<void> quietly(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

QCoro::Task<outbox::Batch> selectDue(AppDatabase& db, std::string nowIso) {
    return db.run([nowIso = std::move(nowIso)](SQLite::Database& connection) {
        return outbox::selectDue(connection, nowIso);
    });
}

QCoro::Task<void> markFailed(AppDatabase& db, std::vector<outbox::DueRow> rows,
                             std::string message, QDateTime nowUtc) {
    return db.run([rows = std::move(rows), message = std::move(message),
                   nowUtc](SQLite::Database& connection) {
        outbox::markFailed(connection, rows, message, nowUtc);
    });
}

// Takes the whole answer: even picking "results" out of it is left to the worker.
QCoro::Task<int> applyResults(AppDatabase& db, std::vector<outbox::DueRow> rows, json answer,
                              QDateTime nowUtc) {
    return db.run([rows = std::move(rows), answer = std::move(answer),
                   nowUtc](SQLite::Database& connection) {
        return outbox::applyResults(connection, rows, jsonMember(answer, "results"), nowUtc);
    });
}

QCoro::Task<int> pendingCount(AppDatabase& db) {
    return db.run([](SQLite::Database& connection) { return outbox::pendingCount(connection); });
}

QCoro::Task<void> clearBackoff(AppDatabase& db) {
    return db.run([](SQLite::Database& connection) { outbox::clearBackoff(connection); });
}

}  // namespace

SyncEngine::SyncEngine(std::shared_ptr<ApiClient> api, std::shared_ptr<CatalogSync> catalog,
                       std::shared_ptr<ConnectivityService> connectivity,
                       std::shared_ptr<AppDatabase> db, QString terminalId,
                       std::shared_ptr<Clock> clock, SyncIntervals intervals)
    : api_(std::move(api)),
      catalog_(std::move(catalog)),
      connectivity_(std::move(connectivity)),
      db_(std::move(db)),
      terminalId_(std::move(terminalId)),
      clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()),
      intervals_(intervals) {}

SyncEngine::~SyncEngine() { stopTriggers(); }

void SyncEngine::start() {
    if (disposed_) {
        return;
    }
    // The home frame starts the engine each time it opens (after every unlock): the triggers
    // of the earlier start go, so there is only ever one of each.
    stopTriggers();

    pushTimer_ = new QTimer(this);
    connect(pushTimer_, &QTimer::timeout, this, &SyncEngine::flushInBackground);
    pushTimer_->start(intervals_.push);

    catalogTimer_ = new QTimer(this);
    connect(catalogTimer_, &QTimer::timeout, this, &SyncEngine::pullCatalogInBackground);
    catalogTimer_->start(intervals_.catalog);

    if (connectivity_) {
        connectivityLink_ =
            connect(connectivity_.get(), &ConnectivityService::changes, this, [this](bool online) {
                if (online) {
                    flushInBackground();
                    pullCatalogInBackground();
                }
            });
    }
    flushInBackground();
}

void SyncEngine::stopTriggers() {
    delete pushTimer_.data();
    delete catalogTimer_.data();
    QObject::disconnect(connectivityLink_);
    connectivityLink_ = {};
}

void SyncEngine::dispose() {
    stopTriggers();
    disposed_ = true;
}

void SyncEngine::flushInBackground() { quietly(flush()); }

void SyncEngine::pullCatalogInBackground() { quietly(pullCatalogNow()); }

QCoro::Task<void> SyncEngine::flush() {
    if (pushing_) {
        co_return;
    }
    // Set before the first suspension, so a second call right after this one returns at once.
    pushing_ = true;
    const auto keepAlive = weak_from_this().lock();
    try {
        co_await runPass();
    } catch (...) {
        pushing_ = false;
        throw;
    }
    pushing_ = false;
}

QCoro::Task<void> SyncEngine::runPass() {
    const bool online = connectivity_ ? co_await connectivity_->isOnline() : true;
    if (!online) {
        co_await refreshStatus();
        co_return;
    }
    for (;;) {
        outbox::Batch batch = co_await selectDue(*db_, clock_->utcIsoNow().toStdString());
        // A row that cannot be read must not hold back every event after it: it is set aside
        // like a failed push (kept, counted as waiting, offered again after its back-off) and
        // the rest of the batch goes out.
        const bool setAside = !batch.damaged.empty();
        if (setAside) {
            std::string reason = outbox::damagedPayloadError;
            co_await markFailed(*db_, std::move(batch.damaged), std::move(reason),
                                clock_->utcNow());
        }
        if (batch.rows.empty()) {
            if (setAside) {
                continue;
            }
            break;
        }
        json body = json::object();
        body["terminal_id"] = terminalId_.toStdString();
        body["events"] = std::move(batch.events);

        json answer;
        std::optional<std::string> failure;
        try {
            answer = co_await api_->httpClient().post(QStringLiteral("/sync/push"),
                                                      std::move(body));
        } catch (const HttpError& error) {
            failure = error.message().isEmpty() ? std::string("network error")
                                                : error.message().toStdString();
        } catch (const FormatError& error) {
            // A 2xx whose body is not JSON tells nothing about the events: the request failed.
            failure = std::string(error.what());
        }
        if (failure) {
            co_await markFailed(*db_, std::move(batch.rows), *failure, clock_->utcNow());
            break;
        }
        const int answered =
            co_await applyResults(*db_, std::move(batch.rows), std::move(answer), clock_->utcNow());
        // Rows that got no answer stay as they are until the next trigger; asking again now
        // would ask for the same rows for ever.
        if (answered == 0) {
            break;
        }
    }
    co_await refreshStatus();
}

QCoro::Task<void> SyncEngine::retryNow() {
    const auto keepAlive = weak_from_this().lock();
    co_await clearBackoff(*db_);
    co_await flush();
}

QCoro::Task<void> SyncEngine::refreshStatus() {
    const auto keepAlive = weak_from_this().lock();
    const int pending = co_await pendingCount(*db_);
    emitStatus(pending);
}

void SyncEngine::emitStatus(int pending) {
    if (!disposed_) {
        Q_EMIT status(SyncStatus{pending});
    }
}

QCoro::Task<void> SyncEngine::pullCatalogNow() {
    if (downloading_) {
        co_return;
    }
    downloading_ = true;
    const auto keepAlive = weak_from_this().lock();
    try {
        const bool online = connectivity_ ? co_await connectivity_->isOnline() : true;
        if (online && catalog_) {
            co_await catalog_->pull();
            if (!disposed_) {
                Q_EMIT catalogUpdates(++catalogUpdateCount_);
            }
        }
    } catch (...) {
        // A failed download changes nothing; the next tick tries again.
    }
    downloading_ = false;
}

}  // namespace savdix
