/*
 * Guards JSON parsing with a cheap scan of bracket nesting. `jsonNestingDepth` tracks depth while
 * skipping string contents. `parseBoundedJson` rejects text that nests too deeply before calling
 * nlohmann's non-throwing parser, and it reports either kind of failure as FormatError.
 */
#include "core/common/bounded_json.h"

#include "core/common/errors.h"

#include <string>

namespace savdix {

int jsonNestingDepth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    // Brackets inside strings are not counted, and a backslash keeps an escaped quote from ending
    // the string.
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // Stops at the first level past `limit`: with 64 it returns 65 on the 65th opening
            // bracket without reading the rest.
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit) {
                    return deepest;
                }
            }
            break;
        case ']':
        case '}':
            // Stray closing brackets are ignored rather than driving the depth negative, so "]]["
            // reports 1.
            if (depth > 0) {
                --depth;
            }
            break;
        default:
            break;
        }
    }
    return deepest;
}

nlohmann::ordered_json parseBoundedJson(std::string_view text, const char* what) {
    // Counted before parsing: nlohmann's parser itself is iterative, but the value it builds
    // would be copied and dumped recursively later on.
    if (jsonNestingDepth(text) > maxJsonDepth) {
        throw FormatError(std::string(what) + " nests deeper than " +
                          std::to_string(maxJsonDepth) + " levels");
    }
    // With exceptions off, invalid text yields a discarded value instead of throwing.
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        throw FormatError(std::string(what) + " is not valid JSON");
    }
    return parsed;
}

}  // namespace savdix
