#pragma once

#include <QCoroTask>

class QWidget;

namespace savdix {

class ProviderContainer;

// Closes the open shift: refreshes the shift state, then opens a sheet with this till's
// report of the shift and the counted-cash field; after closing, the sheet shows the Z report
// with the difference until the cashier closes it. Says "Ochiq smena yoʻq" and opens nothing
// when no shift is open. Completes when the sheet has closed.
QCoro::Task<> showCloseShiftSheet(ProviderContainer& container, QWidget* context);

}  // namespace savdix
