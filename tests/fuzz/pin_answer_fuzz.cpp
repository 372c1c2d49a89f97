// The server's PIN check: only a literal true opens the till.
#include "core/auth/auth_answers.h"
#include "core/common/bounded_json.h"
#include "core/common/errors.h"
#include "fuzz_input.h"

using namespace savdix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const nlohmann::ordered_json answer = parseBoundedJson(fuzz::bytes(data, size), "The PIN check");
        const bool accepted = readPinAnswer(answer);
        // On a non-object, nlohmann's find returns end(), which must read as refused. The
        // comparison with true matches only a JSON boolean, so 1 or the string "true" must also
        // read as refused.
        const auto valid = answer.find("valid");
        fuzz::require(accepted == (valid != answer.end() && *valid == true),
                      "the PIN is accepted exactly when the answer says valid:true");
    } catch (const FormatError&) {
    }
    return 0;
}
