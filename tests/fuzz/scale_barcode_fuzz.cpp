// A scanned code read as a weighing-scale label.
#include "core/catalog/scale_barcode.h"
#include "fuzz_input.h"

using namespace savdix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString code = fuzz::text(fuzz::bytes(data, size));
    // An empty scan is a valid outcome and checks nothing. The length is checked after trimming,
    // so a code with surrounding spaces can still be read as a label.
    const auto scan = parseScaleBarcode(code);
    if (scan) {
        fuzz::require(scan->plu.size() == 4, "a label's PLU has four characters");
        fuzz::require(scan->weight >= 0 && scan->weight < 100, "a label weighs 0 to 99.999 kg");
        fuzz::require(code.trimmed().size() == 12, "only a twelve-character code is a label");
    }
    return 0;
}
