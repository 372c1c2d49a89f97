/*
 * Turns parsed server answers for sign-in, the company check, the terminal list and the PIN check
 * into typed results, or into exceptions. Each reader only checks shapes and throws FormatError
 * when a shape is wrong. readInnAnswer throws AuthCheckError, carrying the server's message, when
 * the company was not found. Members are looked up through jsonMember, so a missing member reads
 * as null and throws nothing.
 */
#include "core/auth/auth_answers.h"

#include "core/auth/auth_error.h"
#include "core/auth/json_text.h"
#include "core/common/errors.h"

namespace savdix {

namespace {

using json = nlohmann::ordered_json;

// Both a non-string and an empty string count as absent, so "refresh_token": "" gives LoginAnswer
// a refreshToken with no value; get_ref checks the text without copying it.
std::optional<QString> nonEmptyString(const json& value) {
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
        return std::nullopt;
    }
    return QString::fromStdString(value.get<std::string>());
}

}  // namespace

LoginAnswer readLoginAnswer(const json& answer) {
    const json& accessToken = jsonMember(answer, "access_token");
    if (!accessToken.is_string()) {
        throw FormatError("the sign-in answer holds no access token");
    }
    const json& user = jsonMember(answer, "user");
    if (!user.is_object()) {
        throw FormatError("the sign-in answer holds no user");
    }
    return LoginAnswer{QString::fromStdString(accessToken.get<std::string>()),
                       nonEmptyString(jsonMember(answer, "refresh_token")), user};
}

InnAnswer readInnAnswer(const json& answer, const QString& asked) {
    const json& found = jsonMember(answer, "found");
    // Only a literal true passes: "found": 1 or "found": "true" is a refusal, and a numeric
    // "message" is shown in its written form through jsonText.
    if (!found.is_boolean() || !found.get<bool>()) {
        throw AuthCheckError(
            jsonText(jsonMember(answer, "message")).value_or(QStringLiteral("Kompaniya topilmadi")));
    }
    // The server's spelling of the number is the one kept; an answer without it confirms the
    // number that was asked about.
    return InnAnswer{jsonText(jsonMember(answer, "inn")).value_or(asked),
                     jsonText(jsonMember(answer, "company")).value_or(QString())};
}

// The answer is taken by value so each entry can be moved out of it instead of copied.
std::vector<json> readTerminalList(json answer) {
    if (!answer.is_array()) {
        throw FormatError("the terminals answer is not a list");
    }
    std::vector<json> terminals;
    terminals.reserve(answer.size());
    for (json& terminal : answer) {
        // A single non-object entry rejects the whole list: [{}, 3] throws, and nothing partial is
        // returned.
        if (!terminal.is_object()) {
            throw FormatError("the terminals answer holds an entry that is not an object");
        }
        terminals.push_back(std::move(terminal));
    }
    return terminals;
}

bool readPinAnswer(const json& answer) {
    if (!answer.is_object()) {
        throw FormatError("the PIN check answered something that is not a JSON object");
    }
    // A missing "valid" or a "valid": "true" text both read as a refusal, since only a boolean
    // true counts.
    const auto valid = answer.find("valid");
    return valid != answer.end() && valid->is_boolean() && valid->get<bool>();
}

}  // namespace savdix
