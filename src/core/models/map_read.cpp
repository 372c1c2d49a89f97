/*
 * Typed readers for row maps and stored JSON objects. member finds a key and treats null like
 * absence. The optional readers check the type of what it finds, and textOr, realOr and
 * requiredText are built on them. All failures throw FormatError naming the key.
 */
#include "core/models/map_read.h"

#include "core/common/errors.h"

#include <string>

namespace savdix::mapread {

namespace {

using Json = nlohmann::ordered_json;

// A map that is not an object throws even when the key would be optional, so an array or scalar in
// place of a row is never read as "all absent".
const Json* member(const Json& map, const char* key) {
    if (!map.is_object()) {
        throw FormatError(std::string("Expected an object with \"") + key + "\", not " +
                          map.type_name());
    }
    const auto found = map.find(key);
    if (found == map.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

// Marked noreturn so callers can go on after it without a return value on the error path.
[[noreturn]] void wrongType(const char* key, const char* expected, const Json& value) {
    throw FormatError(std::string("Member \"") + key + "\" must be " + expected + ", not " +
                      value.type_name());
}

}  // namespace

std::optional<QString> optionalText(const Json& map, const char* key) {
    const Json* value = member(map, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        wrongType(key, "text", *value);
    }
    return QString::fromStdString(value->get_ref<const std::string&>());
}

QString textOr(const Json& map, const char* key, const QString& fallback) {
    return optionalText(map, key).value_or(fallback);
}

QString requiredText(const Json& map, const char* key) {
    const auto value = optionalText(map, key);
    // Empty counts as missing: {"id": ""} throws just as a row without "id" does.
    if (!value || value->isEmpty()) {
        throw FormatError(std::string("Member \"") + key + "\" is missing");
    }
    return *value;
}

std::optional<double> optionalReal(const Json& map, const char* key) {
    const Json* value = member(map, key);
    if (!value) {
        return std::nullopt;
    }
    // is_number() is false for booleans: `true` is not an amount.
    if (!value->is_number()) {
        wrongType(key, "a number", *value);
    }
    // An integer member converts too: 5 reads as 5.0.
    return value->get<double>();
}

double realOr(const Json& map, const char* key, double fallback) {
    return optionalReal(map, key).value_or(fallback);
}

}  // namespace savdix::mapread
