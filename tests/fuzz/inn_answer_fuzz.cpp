// The company check's answer: found with the server's spelling of the number, or refused
// with the server's words.
#include "core/auth/auth_answers.h"
#include "core/auth/auth_error.h"
#include "core/common/bounded_json.h"
#include "core/common/errors.h"
#include "fuzz_input.h"

using namespace savdix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const nlohmann::ordered_json answer = parseBoundedJson(fuzz::bytes(data, size), "The company check");
        // saysFound is true only when the answer is an object whose "found" member is the JSON
        // boolean true. A string "true", the number 1, or a non-object answer all count as not
        // found.
        const auto found = answer.is_object() ? answer.find("found") : answer.end();
        const bool saysFound = found != answer.end() && found->is_boolean() && found->get<bool>();
        // The two branches split every outcome. A read that returns must come from found:true, and
        // a refusal must come from anything else and carry text. A FormatError from readInnAnswer
        // escapes to the outer catch and checks nothing.
        try {
            (void)readInnAnswer(answer, QStringLiteral("301234567"));
            fuzz::require(saysFound, "only an answer saying found:true confirms a company");
        } catch (const AuthCheckError& refused) {
            fuzz::require(!saysFound, "an answer saying found:true is never a refusal");
            fuzz::require(refused.what()[0] != '\0', "a refusal always says why");
        }
    } catch (const FormatError&) {
    }
    return 0;
}
