#pragma once

#include "core/common/clock.h"

#include <QTimeZone>

#include <chrono>

namespace savdix::testkit {

// A clock that stands still until the test moves it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime utcStart = QDateTime(QDate(2026, 3, 14), QTime(9, 30), QTimeZone::utc()))
        : now_(utcStart) {}

    QDateTime utcNow() const override { return now_; }
    QDateTime localNow() const override { return now_.toLocalTime(); }

    void set(QDateTime utc) { now_ = utc.toUTC(); }
    void advance(std::chrono::milliseconds by) { now_ = now_.addMSecs(by.count()); }

private:
    QDateTime now_;
};

}  // namespace savdix::testkit
