#pragma once

#include <QObject>

namespace savdix {

// Where news of the machine's network connection comes from. The platform fills it from the
// OS; tests emit changed() themselves. This base never reports anything, which is also what a
// machine without a connectivity backend looks like.
class ConnectivitySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ConnectivitySource() override = default;

Q_SIGNALS:
    // Whether any network connection is up now.
    void changed(bool online);
};

}  // namespace savdix
