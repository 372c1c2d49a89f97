#pragma once

#include <QString>

namespace savdix {

// The quantity text of the cashier screen: a whole number without decimals (3, -2), any other
// number with at most three decimals and a point (0.5, 1.25, 0.1234 → 0.123).
QString qtyFmt(double quantity);

}  // namespace savdix
