#pragma once

#include "core/shift/shift_report.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace savdix {

// The shift report as the receipt printer prints it, 32 or 42 characters a line after the
// paper width (a shop keeps the Z report with the cash): the rows of the screen, then the
// moment it was printed. Every line ends in "\n"; two empty lines feed the paper out.
QString buildShiftReportText(const ShiftReport& report, int paperWidth, const QDateTime& printedAt,
                             const QTimeZone& zone = QTimeZone::systemTimeZone());

}  // namespace savdix
