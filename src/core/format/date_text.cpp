/*
 * Reads the moments stored in rows and writes them in a chosen zone's local time. The two
 * formatters share one parse-and-convert path and differ only in their pattern.
 */
#include "core/format/date_text.h"

#include <QDateTime>

namespace savdix {

QDateTime parseIsoMoment(const QString& isoMoment) {
    QString text = isoMoment.trimmed();
    // Both "2025-03-05T14:07" and "2025-03-05 14:07" occur in stored rows.
    if (text.size() > 10 && text.at(10) == QLatin1Char(' ')) {
        text[10] = QLatin1Char('T');
    }
    // The form with milliseconds is tried first. A text it does not accept is read again as a
    // plain ISO date-time, and it stays invalid if neither form accepts it.
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid()) {
        moment = QDateTime::fromString(text, Qt::ISODate);
    }
    return moment;
}

namespace {
QString format(const QString& isoMoment, const QTimeZone& zone, const QString& pattern) {
    QDateTime moment = parseIsoMoment(isoMoment);
    if (!moment.isValid()) {
        return {};
    }
    if (moment.timeSpec() == Qt::LocalTime) {
        // A text without a zone already is local time: keep its clock reading.
        moment.setTimeZone(zone);
    }
    // Suppose a moment is stored with Z at 09:07 and formatted for a zone five hours ahead of UTC:
    // it gives 14:07 after the date. The same text without a zone keeps 09:07.
    return moment.toTimeZone(zone).toString(pattern);
}
}  // namespace

QString formatLocalDateTime(const QString& isoMoment, const QTimeZone& zone) {
    return format(isoMoment, zone, QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString formatLocalDateTimeWide(const QString& isoMoment, const QTimeZone& zone) {
    return format(isoMoment, zone, QStringLiteral("dd.MM.yyyy  HH:mm"));
}

}  // namespace savdix
