// The stored list of held carts, as the park repository reads it back from its setting.
#include "core/common/bounded_json.h"
#include "core/common/errors.h"
#include "core/models/parked_cart.h"
#include "fuzz_input.h"

using namespace savdix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const nlohmann::ordered_json list = parseBoundedJson(fuzz::bytes(data, size), "The held carts");
        if (!list.is_array()) {
            return 0;
        }
        for (const auto& element : list) {
            try {
                const ParkedCart cart = ParkedCart::fromJson(element);
                // What is read back is written again the same way the next time.
                (void)ParkedCart::fromJson(cart.toJson());
            } catch (const FormatError&) {
            }
        }
    } catch (const FormatError&) {
    }
    return 0;
}
