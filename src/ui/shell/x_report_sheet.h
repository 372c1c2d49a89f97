#pragma once

#include <QCoroTask>

class QWidget;

namespace savdix {

class ProviderContainer;

// The X report of the shift in hand, in a sheet: computed from this till's own sales of the
// shift, so it shows them whatever has reached the server. Without a shift it only says so.
// Returns when the sheet is closed.
QCoro::Task<void> showXReport(ProviderContainer& container, QWidget* context);

}  // namespace savdix
