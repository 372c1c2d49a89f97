#include "core/net/direct_connections.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>

namespace savdix {

void installDirectConnections() {
    // Tills sit behind whatever the shop's PC was set up with; a stale proxy setting must not
    // cut the till off from its own server.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

}  // namespace savdix
