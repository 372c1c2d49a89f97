/*
 * Formats moments as fixed-width ISO text: UTC with milliseconds and "Z", local time with
 * milliseconds and no zone.
 */
#include "core/common/clock.h"

namespace savdix {

QString Clock::toUtcIso(const QDateTime& moment) {
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QString Clock::toLocalIso(const QDateTime& moment) {
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

}  // namespace savdix
