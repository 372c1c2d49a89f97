#pragma once

#include <QString>
#include <QTimeZone>

namespace savdix {

// A stored moment (ISO-8601; with "Z" or an offset it is taken as given, without a zone as
// local time) in the zone's local time as "dd.MM.yyyy HH:mm". Empty when it cannot be read.
QString formatLocalDateTime(const QString& isoMoment,
                            const QTimeZone& zone = QTimeZone::systemTimeZone());

// The same with two blanks between date and time, as the sales lists write it.
QString formatLocalDateTimeWide(const QString& isoMoment,
                                const QTimeZone& zone = QTimeZone::systemTimeZone());

// Reads a stored moment; an invalid QDateTime when it cannot be read.
QDateTime parseIsoMoment(const QString& isoMoment);

}  // namespace savdix
