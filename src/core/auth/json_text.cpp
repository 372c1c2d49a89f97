/*
 * Two helpers for loosely typed server JSON: jsonMember never throws on a missing member, and
 * jsonText gives any non-null value a text form.
 */
#include "core/auth/json_text.h"

namespace savdix {

std::optional<QString> jsonText(const nlohmann::ordered_json& value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    // Non-string values are dumped: 42 becomes "42", true becomes "true", and an object becomes
    // its compact JSON text.
    return QString::fromStdString(value.dump());
}

const nlohmann::ordered_json& jsonMember(const nlohmann::ordered_json& object, const char* name) {
    // A static null, so the returned reference stays valid for the life of the program.
    static const nlohmann::ordered_json absent;
    if (!object.is_object()) {
        return absent;
    }
    const auto found = object.find(name);
    return found == object.end() ? absent : *found;
}

}  // namespace savdix
