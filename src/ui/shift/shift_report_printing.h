#pragma once

namespace savdix {

class ProviderContainer;
class ShiftReportView;

// Gives the report its "Chop etish" button: the report is printed on the receipt printer at
// the paper width in use, and a snack says whether it went to the printer.
void enableShiftReportPrinting(ShiftReportView* view, ProviderContainer& container);

}  // namespace savdix
