#pragma once

#include <QObject>

namespace savdix {

// Lets a person stop a long call (a download) that is already running. Cancelling is final;
// whoever runs the call listens for `cancelled` and also checks isCancelled() before it starts.
class CancelToken : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void cancel() {
        if (!cancelled_) {
            cancelled_ = true;
            Q_EMIT cancelled();
        }
    }
    bool isCancelled() const { return cancelled_; }

Q_SIGNALS:
    void cancelled();

private:
    bool cancelled_ = false;
};

}  // namespace savdix
