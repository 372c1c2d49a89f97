// The sign-in answer: the tokens and the user, before anything of it is stored.
#include "core/auth/auth_answers.h"
#include "core/common/bounded_json.h"
#include "core/common/errors.h"
#include "fuzz_input.h"

using namespace savdix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const nlohmann::ordered_json answer = parseBoundedJson(fuzz::bytes(data, size), "The sign-in answer");
        const LoginAnswer read = readLoginAnswer(answer);
        fuzz::require(read.user.is_object(), "a sign-in is read only with a user");
        fuzz::require(!read.refreshToken || !read.refreshToken->isEmpty(),
                      "an empty refresh token counts as none");
    } catch (const FormatError&) {
    }
    return 0;
}
