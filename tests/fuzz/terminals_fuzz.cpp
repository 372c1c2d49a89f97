// The branch's terminal list, as the terminal choice of sign-in receives it.
#include "core/auth/auth_answers.h"
#include "core/common/bounded_json.h"
#include "core/common/errors.h"
#include "fuzz_input.h"

using namespace savdix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        nlohmann::ordered_json answer = parseBoundedJson(fuzz::bytes(data, size), "The terminals answer");
        // This is counted before the move, because answer is moved-from once readTerminalList
        // takes it. A non-array counts as zero listed terminals, so the function must then return
        // an empty list.
        const std::size_t listed = answer.is_array() ? answer.size() : 0;
        const auto terminals = readTerminalList(std::move(answer));
        fuzz::require(terminals.size() == listed, "every listed terminal is kept");
        // Every kept entry must be an object, including those taken from an array of mixed values.
        for (const auto& terminal : terminals) {
            fuzz::require(terminal.is_object(), "a terminal is an object");
        }
    } catch (const FormatError&) {
    }
    return 0;
}
