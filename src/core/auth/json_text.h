#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace savdix {

// A server value read "as text": a text as it is, a number or flag in its written form, absent
// for null. Ids and codes may come as numbers from some servers and are compared as texts.
std::optional<QString> jsonText(const nlohmann::ordered_json& value);

// The member `name` of an object (null when absent or when `object` is no object).
const nlohmann::ordered_json& jsonMember(const nlohmann::ordered_json& object, const char* name);

}  // namespace savdix
