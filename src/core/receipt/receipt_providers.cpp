/*
 * Provides the printer settings controller, built on the secure store, and the receipt print
 * target from the environment's factory. A missing factory makes the build throw.
 */
#include "core/receipt/receipt_providers.h"

#include "core/providers/app_providers.h"

#include <stdexcept>

namespace savdix {

const StateProvider<PrinterController> printerProvider{"printerProvider", [](Ref& ref) {
    return std::make_shared<PrinterController>(ref.read(storageProvider));
}};

const ValueProvider<ReceiptPrintTarget> receiptPrinterProvider{
    "receiptPrinterProvider", [](Ref& ref) {
        const auto& make = ref.env().makeReceiptPrinter;
        if (!make) {
            throw std::logic_error("the environment names no receipt printer");
        }
        return make();
    }};

}  // namespace savdix
