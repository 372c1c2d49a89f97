#pragma once

#include "core/auth/auth_state.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace savdix {

// The terminal a sign-in continues with, without asking: the one the user's record names
// ("terminal_id", compared as text), else the branch's only terminal. None when the cashier
// must choose.
std::optional<nlohmann::ordered_json> chooseTerminal(
    const nlohmann::ordered_json& user, const std::vector<nlohmann::ordered_json>& terminals);

// The session of a finished sign-in. The user's "id" and "tenant_id" must be texts, and so must
// the user's "name" and the terminal's "name" when present, and the terminal's "id"; otherwise
// FormatError.
PosSession buildPosSession(const nlohmann::ordered_json& user, const QString& branchId,
                           const nlohmann::ordered_json& terminal, const QString& loginCode);

}  // namespace savdix
