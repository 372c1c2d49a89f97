#pragma once

#include <QString>

namespace savdix {

// The digits of a typed tax number (INN, "STIR"): blanks, dashes and every other character go.
QString innDigits(const QString& typed);

// A company's tax number has 9 digits; an individual entrepreneur's personal number has 14.
bool isInnLength(const QString& digits);

}  // namespace savdix
