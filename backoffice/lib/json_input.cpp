#include "json_input.h"

#include "api_error.h"

#include <charconv>
#include <cmath>

namespace savdix::backoffice {

using nlohmann::json;

namespace {

[[noreturn]] void wrongType(const char* key, const char* what) {
    throw ApiError(422, std::string("\"") + key + "\" must be " + what);
}

}  // namespace

json parseJsonObject(const std::string& body) {
    json parsed = json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        throw ApiError(400, "The request body is not valid JSON");
    }
    if (!parsed.is_object()) {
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
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        wrongType(key, "a text or null");
    }
    return it->get<std::string>();
}

double requireNumber(const json& object, const char* key) {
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
    if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        throw ApiError(422, std::string("Query parameter \"") + name +
                                "\" must be a whole number from " + std::to_string(min) + " to " +
                                std::to_string(max));
    }
    return value;
}

}  // namespace savdix::backoffice
