/*
 * Chooses the terminal for a sign-in and builds a PosSession from the current user, branch and
 * terminal JSON. A FormatError is thrown when a required member is not a text. Terminals are
 * matched by the text form of their ids, whereas session fields accept only real JSON strings.
 */
#include "core/auth/pos_session_builder.h"

#include "core/auth/json_text.h"
#include "core/common/errors.h"

namespace savdix {

namespace {

using json = nlohmann::ordered_json;

// Absent, null and non-text values are all rejected; a numeric id such as 17 throws the message
// `the current user's "id" is not a text`.
QString requiredString(const json& object, const char* name, const char* owner) {
    const json& value = jsonMember(object, name);
    if (!value.is_string()) {
        throw FormatError(std::string("the ") + owner + "'s \"" + name + "\" is not a text");
    }
    return QString::fromStdString(value.get<std::string>());
}

// Only absent or null takes the fallback: an empty string "" stays empty, and a number throws.
QString optionalString(const json& object, const char* name, const char* owner,
                       const QString& fallback) {
    const json& value = jsonMember(object, name);
    if (value.is_null()) {
        return fallback;
    }
    if (!value.is_string()) {
        throw FormatError(std::string("the ") + owner + "'s \"" + name + "\" is not a text");
    }
    return QString::fromStdString(value.get<std::string>());
}

}  // namespace

// The user's terminal_id is compared as text, so 7 and "7" match. A terminal_id with no match
// still falls back to a single-terminal branch: a wanted "9" with only terminal "3" gives "3".
std::optional<json> chooseTerminal(const json& user, const std::vector<json>& terminals) {
    if (const auto wanted = jsonText(jsonMember(user, "terminal_id"))) {
        for (const json& terminal : terminals) {
            if (jsonText(jsonMember(terminal, "id")) == wanted) {
                return terminal;
            }
        }
    }
    if (terminals.size() == 1) {
        return terminals.front();
    }
    return std::nullopt;
}

PosSession buildPosSession(const json& user, const QString& branchId, const json& terminal,
                           const QString& loginCode) {
    PosSession session;
    session.userId = requiredString(user, "id", "current user");
    // Required of a valid answer, though the till keeps no use for it.
    requiredString(user, "tenant_id", "current user");
    session.userName = optionalString(user, "name", "current user", QStringLiteral("Kassir"));
    session.loginCode = loginCode;
    session.branchId = branchId;
    // A missing or non-object "branch" yields null here, and a name that is not a text is ignored,
    // leaving branchName without a value.
    const json& branchName = jsonMember(jsonMember(user, "branch"), "name");
    if (branchName.is_string()) {
        session.branchName = QString::fromStdString(branchName.get<std::string>());
    }
    // A session without a terminal id would record sales nobody can place, so the id is
    // required even where a name may be missing.
    session.terminalId = requiredString(terminal, "id", "terminal");
    session.terminalName = optionalString(terminal, "name", "terminal", QStringLiteral("Kassa"));
    return session;
}

}  // namespace savdix
