#pragma once

#include "core/models/sale.h"

#include <QCoroTask>

class QWidget;

namespace savdix {

class ProviderContainer;

// Shows a recorded sale or refund as a paper receipt in a bottom sheet named "receiptSheet"
// (answering ModalClosed), with "Yopish" and "Chop etish". `fresh` is true right after the sale
// was recorded: with the printer's auto-print switch on, the receipt is printed once as the sheet
// opens. A reprint (false) is printed only on the cashier's press. Completes when the sheet is
// closed; a print still running then finishes without a message.
QCoro::Task<void> showReceiptPreview(QWidget* host, ProviderContainer& container, Sale sale,
                                     bool fresh);

}  // namespace savdix
