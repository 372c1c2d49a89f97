#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace savdix {

// How deeply arrays and objects may nest in anything we parse. Real answers and stored
// documents stay below ten; the limit only has to keep a hostile document from reaching the
// recursive copy and dump of nlohmann's values (a 200,000-deep array would overflow the stack).
inline constexpr int maxJsonDepth = 64;

// Parses `text` as JSON. Throws FormatError when it is not JSON or nests deeper than
// `maxJsonDepth`; `what` names the document in the message ("the server's answer").
nlohmann::ordered_json parseBoundedJson(std::string_view text, const char* what);

// How deeply the arrays and objects of `text` nest, stopping at `limit + 1`. Exact for valid
// JSON; for anything else it is only a bound that the parser's own check follows.
int jsonNestingDepth(std::string_view text, int limit = maxJsonDepth);

}  // namespace savdix
