#pragma once

#include "core/net/connectivity_source.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

namespace savdix {

// Tells the sync engine when the machine's connection comes and goes. Whether the server can
// be reached is learnt from the calls themselves, so isOnline() always says yes and a push or
// download is always attempted.
class ConnectivityService : public QObject {
    Q_OBJECT
public:
    explicit ConnectivityService(std::unique_ptr<ConnectivitySource> source);

    QCoro::Task<bool> isOnline() const;

Q_SIGNALS:
    // Once per change; a repeat of the last reported state is dropped.
    void changes(bool online);

private:
    void report(bool online);

    std::unique_ptr<ConnectivitySource> source_;
    std::optional<bool> last_;
};

}  // namespace savdix
