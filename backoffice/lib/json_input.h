#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace savdix::backoffice {

// Readers of request bodies: each throws ApiError (400 for text that is not JSON or nests
// deeper than `maxRequestDepth`, 422 for a member of the wrong type) so that a bad request is
// answered before anything changes.
inline constexpr int maxRequestDepth = 64;
nlohmann::json parseJsonObject(const std::string& body);

std::string requireString(const nlohmann::json& object, const char* key);
std::optional<std::string> optionalString(const nlohmann::json& object, const char* key);
double requireNumber(const nlohmann::json& object, const char* key);
std::optional<double> optionalNumber(const nlohmann::json& object, const char* key);
const nlohmann::json& requireArray(const nlohmann::json& object, const char* key);
const nlohmann::json& requireObject(const nlohmann::json& object, const char* key);

// Query parameter as a whole number within [min, max]; absent gives the fallback.
int queryInt(const std::string& text, const char* name, int fallback, int min, int max);

}  // namespace savdix::backoffice
