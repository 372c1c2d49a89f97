/*
 * Reads request bodies and query parameters, turning malformed input into an ApiError before a
 * handler acts on it. `parseJsonObject` screens the raw text for nesting depth, parses it and
 * insists on an object. The typed readers then pull members from that object, reporting through
 * `wrongType` with the key and expected kind.
 */
#include "json_input.h"

#include "api_error.h"

#include <charconv>
#include <cmath>

namespace savdix::backoffice {

using nlohmann::json;

namespace {

// Each mismatch, including a missing required member, becomes a 422 naming the key.
[[noreturn]] void wrongType(const char* key, const char* what) {
    throw ApiError(422, std::string("\"") + key + "\" must be " + what);
}

// How deeply the arrays and objects of a body nest, counted up to one past the limit. Exact for
// valid JSON; the parser rejects anything else anyway.
int nestingDepth(const std::string& body, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    // Brackets inside strings are not counted and an escaped quote does not end a string, so ["{"]
    // nests one level.
    for (const char c : body) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Stops at the first level past the limit: with limit 64, a body opening 65 arrays
            // returns 65.
            if (++depth > limit) {
                return depth;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    // Zero means within the limit; the caller only compares against the limit.
    return 0;
}

}  // namespace

json parseJsonObject(const std::string& body) {
    // The parser itself copes with any depth, but copying or dumping the value it builds
    // recurses once per level: a deep enough request would overflow the server's stack.
    if (nestingDepth(body, maxRequestDepth) > maxRequestDepth) {
        throw ApiError(400, "The request body nests deeper than " +
                                std::to_string(maxRequestDepth) + " levels");
    }
    // With exceptions off, invalid text yields a discarded value instead of throwing.
    json parsed = json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        throw ApiError(400, "The request body is not valid JSON");
    }
    if (!parsed.is_object()) {
        // Valid JSON that is not an object, such as an array, is a 422 rather than a 400.
        throw ApiError(422, "The request body must be a JSON object");
    }
    return parsed;
}

std::string requireString(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        wrongType(key, "a text");
    }
    return it->get<std::string>();
}

std::optional<std::string> optionalString(const json& object, const char* key) {
    const auto it = object.find(key);
    // Null counts as absent, so a client may send null or omit the key.
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        wrongType(key, "a text or null");
    }
    return it->get<std::string>();
}

double requireNumber(const json& object, const char* key) {
    // A null or missing member fails here with the wrong-type message.
    const auto value = optionalNumber(object, key);
    if (!value) {
        wrongType(key, "a number");
    }
    return *value;
}

std::optional<double> optionalNumber(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_number()) {
        wrongType(key, "a number");
    }
    const double value = it->get<double>();
    // Integers and floats both read as double; infinity and NaN are refused.
    if (!std::isfinite(value)) {
        wrongType(key, "a finite number");
    }
    return value;
}

const json& requireArray(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) {
        wrongType(key, "an array");
    }
    return *it;
}

const json& requireObject(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_object()) {
        wrongType(key, "an object");
    }
    return *it;
}

int queryInt(const std::string& text, const char* name, int fallback, int min, int max) {
    if (text.empty()) {
        return fallback;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no leading space or '+', so "+5" and "5 " fail, as does a value too large
    // for int.
    if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        throw ApiError(422, std::string("Query parameter \"") + name +
                                "\" must be a whole number from " + std::to_string(min) + " to " +
                                std::to_string(max));
    }
    return value;
}

}  // namespace savdix::backoffice
