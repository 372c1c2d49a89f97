#pragma once

#include "core/net/connectivity_source.h"

#include <QNetworkInformation>

namespace savdix {

// Connectivity news from Qt's QNetworkInformation. Where no backend loads (a minimal Linux, a
// container) it stays silent, which the service treats as "nothing changed".
class NetworkInformationSource final : public ConnectivitySource {
    Q_OBJECT
public:
    explicit NetworkInformationSource(QObject* parent = nullptr);

    bool hasBackend() const { return backend_ != nullptr; }

    // Anything but a plain "disconnected" counts as a connection: a backend that cannot tell
    // must not hold the outbox back.
    static bool isOnline(QNetworkInformation::Reachability reachability);

private:
    QNetworkInformation* backend_ = nullptr;
};

}  // namespace savdix
