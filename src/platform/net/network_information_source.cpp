/*
 * Turns QNetworkInformation's reachability changes into the changed signal as online or not. A
 * backend that is already loaded is reused, else the default one is loaded. If none loads,
 * backend_ stays null, nothing is connected and no signal is ever sent.
 */
#include "platform/net/network_information_source.h"

namespace savdix {

NetworkInformationSource::NetworkInformationSource(QObject* parent) : ConnectivitySource(parent) {
    if (QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend()) {
        backend_ = QNetworkInformation::instance();
    }
    if (backend_) {
        connect(backend_, &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability reachability) {
                    Q_EMIT changed(isOnline(reachability));
                });
    }
}

bool NetworkInformationSource::isOnline(QNetworkInformation::Reachability reachability) {
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

}  // namespace savdix
