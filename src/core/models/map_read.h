#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace savdix::mapread {

// Readers of row maps and stored JSON objects. Absent and null members count as absent; a
// member of the wrong type throws FormatError naming the member, so a damaged row never turns
// silently into a zero or an empty text.

std::optional<QString> optionalText(const nlohmann::ordered_json& map, const char* key);
QString textOr(const nlohmann::ordered_json& map, const char* key, const QString& fallback);
// Throws FormatError when the member is absent, null or empty.
QString requiredText(const nlohmann::ordered_json& map, const char* key);

std::optional<double> optionalReal(const nlohmann::ordered_json& map, const char* key);
double realOr(const nlohmann::ordered_json& map, const char* key, double fallback);

}  // namespace savdix::mapread
