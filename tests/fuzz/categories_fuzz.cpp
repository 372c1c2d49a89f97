// The categories answer: every entry of "data" read as a category row.
#include "core/catalog/catalog_rows.h"
#include "core/common/bounded_json.h"
#include "core/common/errors.h"
#include "fuzz_input.h"

using namespace savdix;

// Reads each entry of the answer's "data" list as a category row. A FormatError from one entry is
// caught inside the loop, so a bad entry never stops the entries after it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const nlohmann::ordered_json answer = parseBoundedJson(fuzz::bytes(data, size), "The categories answer");
        // find is called only on an object. For any other JSON value the iterator is end(), and
        // the next check turns that into an early return.
        const auto entries = answer.is_object() ? answer.find("data") : answer.end();
        if (!answer.is_object() || entries == answer.end() || !entries->is_array()) {
            return 0;
        }
        for (const auto& entry : *entries) {
            try {
                (void)categoryRow(entry);
            } catch (const FormatError&) {
            }
        }
    } catch (const FormatError&) {
    }
    return 0;
}
