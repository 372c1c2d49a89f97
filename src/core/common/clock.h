#pragma once

#include <QDateTime>
#include <QString>

namespace savdix {

// The one source of "now" for everything that stamps or schedules, so tests can move time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime utcNow() const = 0;
    virtual QDateTime localNow() const = 0;

    // The single stored form of a UTC moment: always three fractional digits and "Z", so that
    // stored moments compare correctly as texts.
    QString utcIsoNow() const { return toUtcIso(utcNow()); }
    // Local moment without a zone, as catalog rows, favorites and parked carts carry it.
    QString localIsoNow() const { return toLocalIso(localNow()); }

    static QString toUtcIso(const QDateTime& moment);
    static QString toLocalIso(const QDateTime& moment);
};

class SystemClock final : public Clock {
public:
    QDateTime utcNow() const override { return QDateTime::currentDateTimeUtc(); }
    QDateTime localNow() const override { return QDateTime::currentDateTime(); }
};

}  // namespace savdix
