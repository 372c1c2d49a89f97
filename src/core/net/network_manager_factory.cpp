#include "core/net/network_manager_factory.h"

#include <QNetworkProxy>

namespace savdix {

std::unique_ptr<QNetworkAccessManager> makeDirectNetworkManager() {
    auto manager = std::make_unique<QNetworkAccessManager>();
    // Also set per manager, so the manager stays direct even if something later installs an
    // application-wide proxy.
    manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    return manager;
}

}  // namespace savdix
