/*
 * Relays a ConnectivitySource's changes as `changes` and drops repeats; without a source, the
 * silent base source is used.
 */
#include "core/net/connectivity_service.h"

namespace savdix {

ConnectivityService::ConnectivityService(std::unique_ptr<ConnectivitySource> source)
    : source_(source ? std::move(source) : std::make_unique<ConnectivitySource>()) {
    connect(source_.get(), &ConnectivitySource::changed, this, &ConnectivityService::report);
}

QCoro::Task<bool> ConnectivityService::isOnline() const { co_return true; }

void ConnectivityService::report(bool online) {
    // last_ starts empty, so the first report always passes, even an offline one.
    if (last_ == online) {
        return;
    }
    last_ = online;
    Q_EMIT changes(online);
}

}  // namespace savdix
