/*
 * Cashier-screen quantity text, delegated to the shared formatQuantity.
 */
#include "ui/pos/qty_format.h"

#include "core/format/number_text.h"

namespace savdix {

QString qtyFmt(double quantity) { return formatQuantity(quantity); }

}  // namespace savdix
