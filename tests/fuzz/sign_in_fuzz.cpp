// The answers of sign-in: the current user (with its "terminals"), the terminal chosen from
// them and the session built of both.
#include "core/auth/json_text.h"
#include "core/auth/pos_session_builder.h"
#include "core/common/bounded_json.h"
#include "core/common/errors.h"
#include "fuzz_input.h"

#include <vector>

using namespace savdix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const nlohmann::ordered_json user = parseBoundedJson(fuzz::bytes(data, size), "The user answer");
        std::vector<nlohmann::ordered_json> terminals;
        // Only an array under "terminals" is copied. Anything else leaves the list empty, and
        // chooseTerminal still receives it.
        const nlohmann::ordered_json& listed = jsonMember(user, "terminals");
        if (listed.is_array()) {
            terminals.assign(listed.begin(), listed.end());
        }
        const auto terminal = chooseTerminal(user, terminals);
        // A branch_id that jsonText gives no value for becomes an empty QString, and the session
        // is built with that empty branch.
        const QString branch = jsonText(jsonMember(user, "branch_id")).value_or(QString());
        // When no terminal is chosen, buildPosSession gets an empty object, so the session builder
        // runs for every user that parses.
        try {
            (void)buildPosSession(user, branch, terminal.value_or(nlohmann::ordered_json::object()),
                                  QStringLiteral("K001"));
        } catch (const FormatError&) {
        }
    } catch (const FormatError&) {
    }
    return 0;
}
