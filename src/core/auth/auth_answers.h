#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace savdix {

// The server's answers of sign-in, the company check, the terminal list and the PIN check, read
// apart from the calls that fetch them, so that every shape an answer can take is handled in
// one place (and fuzzed there). A wrong shape is a FormatError; a company not found is an
// AuthCheckError carrying the server's message.

struct LoginAnswer {
    QString accessToken;
    std::optional<QString> refreshToken;  // absent or empty: none
    nlohmann::ordered_json user;          // an object
};

struct InnAnswer {
    QString inn;      // the server's spelling; the asked number when it gives none
    QString company;  // may be empty
};

LoginAnswer readLoginAnswer(const nlohmann::ordered_json& answer);
InnAnswer readInnAnswer(const nlohmann::ordered_json& answer, const QString& asked);
std::vector<nlohmann::ordered_json> readTerminalList(nlohmann::ordered_json answer);
// Whether the server accepted the PIN; anything but a literal true is a refusal.
bool readPinAnswer(const nlohmann::ordered_json& answer);

}  // namespace savdix
