#pragma once

#include "core/providers/provider_container.h"
#include "core/receipt/printer_controller.h"
#include "core/receipt/receipt_print_target.h"

namespace savdix {

// The printer settings, kept in the secure store.
extern const StateProvider<PrinterController> printerProvider;
// Where receipts are printed: the environment's printer (the system's default one in the
// program). Throws when the environment names none.
extern const ValueProvider<ReceiptPrintTarget> receiptPrinterProvider;

}  // namespace savdix
