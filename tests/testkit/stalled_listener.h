#pragma once

#include <QString>

#include <vector>

namespace savdix::testkit {

// A 127.0.0.1 port that is listening but whose accept queue is full, so a new connection
// attempt is never completed: the way to test a connect time-out without leaving loopback.
class StalledListener {
public:
    StalledListener();
    ~StalledListener();
    StalledListener(const StalledListener&) = delete;
    StalledListener& operator=(const StalledListener&) = delete;

    int port() const { return port_; }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

}  // namespace savdix::testkit
