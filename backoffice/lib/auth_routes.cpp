/*
 * Implements sign-in for the API: company lookup by INN, login with a login code and password,
 * token renewal, PIN checks, the caller's profile and a branch's terminals. Handlers read JSON
 * through the json_input helpers and query SQLite through context.db.use. Every refusal is
 * reported by throwing ApiError with a status and a user-facing message. Guessing is limited
 * through context.throttle with keys per login code or per user, and unknown logins pay the same
 * hashing cost as wrong passwords.
 */
#include "auth_routes.h"

#include "api_error.h"
#include "json_input.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace savdix::backoffice {

using nlohmann::json;

namespace {

const std::string kApi = "/api/v1";
// Shared by the unknown-user and wrong-password cases, so the two answers read the same.
const char* const kWrongLogin = "Login yoki parol notoʻgʻri.";
const char* const kTooManyAttempts = "Juda koʻp urinish. Birozdan soʻng qayta urinib koʻring.";

// Empty text counts as not digits, so an empty INN or PIN fails its format check.
bool isDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Only ASCII letters change; in the default "C" locale, bytes of multi-byte UTF-8 characters pass
// through unchanged.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct Company {
    std::string id;
    std::string name;
    std::string inn;
};

// Returns the first matching tenant, or nothing when no row has this INN.
std::optional<Company> findCompany(ServerContext& context, const std::string& inn) {
    return context.db.use([&](SQLite::Database& db) -> std::optional<Company> {
        SQLite::Statement query(db, "SELECT id, name, inn FROM tenants WHERE inn = ?");
        query.bind(1, inn);
        if (!query.executeStep()) {
            return std::nullopt;
        }
        return Company{query.getColumn(0).getString(), query.getColumn(1).getString(),
                       query.getColumn(2).getString()};
    });
}

// Requires exactly nine ASCII digits and answers 422 otherwise.
std::string validInn(const json& body) {
    const std::string inn = requireString(body, "inn");
    if (inn.size() != 9 || !isDigits(inn)) {
        throw ApiError(422, "INN 9 ta raqamdan iborat boʻlishi kerak.");
    }
    return inn;
}

json tokenAnswer(const IssuedTokens& tokens) {
    return {{"access_token", tokens.accessToken},
            {"refresh_token", tokens.refreshToken},
            {"token_type", "Bearer"},
            {"expires_in", tokens.accessExpiresIn}};
}

// A hash that matches no password, verified when the login code is unknown so that the
// answer takes as long as for a known user with a wrong password.
class DecoyHash {
public:
    explicit DecoyHash(const PasswordHasher& hasher) : hasher_(hasher) {}
    void burn(const std::string& password) {
        // call_once builds the decoy hash on first use only, even when several logins race. It
        // hashes a fresh random token, so no typed password is expected to match. The verify
        // result is ignored, because only its cost matters.
        std::call_once(once_, [&] { hash_ = hasher_.hash(randomToken()); });
        hasher_.verify(hash_, password);
    }

private:
    // Held by reference, so the hasher must outlive this object.
    const PasswordHasher& hasher_;
    std::once_flag once_;
    std::string hash_;
};

Reply login(ServerContext& context, DecoyHash& decoy, const Call& call) {
    const json body = parseJsonObject(call.request.body);
    // The INN is optional. An empty one counts as missing, and the login code is then looked up
    // across all companies.
    const auto inn = optionalString(body, "inn");
    const std::string loginCode = requireString(body, "login_code");
    const std::string password = requireString(body, "password");
    if (loginCode.empty() || password.empty()) {
        throw ApiError(422, "Login va parolni kiriting.");
    }
    std::optional<std::string> tenantId;
    if (inn && !inn->empty()) {
        const auto company = findCompany(context, *inn);
        if (!company) {
            throw ApiError(401, "Kompaniya topilmadi.");
        }
        tenantId = company->id;
    }
    // The key joins company id and lowercased login, e.g. no INN and "Ali" give "login||ali", so
    // "ALI" and "ali" share one attempt count.
    const std::string throttleKey = "login|" + tenantId.value_or("") + "|" + lowered(loginCode);
    // Checked before the user lookup, so a blocked key costs no hashing.
    if (context.throttle.isBlocked(throttleKey)) {
        throw ApiError(429, kTooManyAttempts);
    }
    const auto users = context.db.use(
        [&](SQLite::Database& db) { return findUsersByLogin(db, loginCode, tenantId); });
    // Without an INN one login can match users in several companies; this refusal records no
    // failed attempt.
    if (users.size() > 1) {
        throw ApiError(401,
                       "Bu login bir nechta kompaniyada bor: kompaniya INN raqamini tasdiqlang.");
    }
    if (users.empty()) {
        decoy.burn(password);
        context.throttle.recordFailure(throttleKey);
        throw ApiError(401, kWrongLogin);
    }
    const UserRecord& user = users.front();
    if (!context.hasher.verify(user.passwordHash, password)) {
        context.throttle.recordFailure(throttleKey);
        throw ApiError(401, kWrongLogin);
    }
    // Blocked status and till permission are checked only after the password matched, so only
    // someone holding the password learns them; these refusals neither record a failure nor reset
    // the count.
    if (!user.isActive) {
        throw ApiError(403, "Foydalanuvchi bloklangan.");
    }
    if (!user.canUseTill) {
        throw ApiError(403, "Bu foydalanuvchiga kassaga kirish ruxsati yoʻq.");
    }
    context.throttle.reset(throttleKey);
    json answer = tokenAnswer(context.tokens.issue(user.id));
    answer["user"] = context.db.use([&](SQLite::Database& db) { return userJson(db, user); });
    return {200, answer, {}, {}};
}

Reply verifyPin(ServerContext& context, const Call& call) {
    const json body = parseJsonObject(call.request.body);
    const std::string pin = requireString(body, "pin");
    // Malformed PINs are rejected before the throttle check, so they never count as attempts.
    if (pin.size() < 4 || pin.size() > 6 || !isDigits(pin)) {
        throw ApiError(422, "PIN 4–6 ta raqamdan iborat boʻlishi kerak.");
    }
    // One counter per user id, separate from the login keys.
    const std::string throttleKey = "pin|" + call.caller().id;
    if (context.throttle.isBlocked(throttleKey)) {
        throw ApiError(429, kTooManyAttempts);
    }
    const auto& pinHash = call.caller().pinHash;
    // A user with no stored PIN hash always gets false, and that also counts as a failure.
    const bool valid = pinHash && context.hasher.verify(*pinHash, pin);
    if (valid) {
        context.throttle.reset(throttleKey);
    } else {
        context.throttle.recordFailure(throttleKey);
    }
    // A wrong PIN is still a 200 with valid false; only a blocked key gets 429.
    return {200, {{"valid", valid}}, {}, {}};
}

Reply terminals(ServerContext& context, const Call& call) {
    const std::string branchId = call.query("branch_id");
    if (branchId.empty()) {
        throw ApiError(422, "Query parameter \"branch_id\" is required");
    }
    const UserRecord& user = call.caller();
    // A cashier may list only their own branch; other roles may list any branch of their tenant.
    if (user.role == "cashier" && user.branchId != branchId) {
        throw ApiError(403, "Boshqa filial terminallarini koʻrishga ruxsat yoʻq.");
    }
    return context.db.use([&](SQLite::Database& db) {
        // The tenant filter makes another company's branch answer 404, the same as a branch that
        // does not exist.
        SQLite::Statement branch(db, "SELECT 1 FROM branches WHERE id = ? AND tenant_id = ?");
        branch.bind(1, branchId);
        branch.bind(2, user.tenantId);
        if (!branch.executeStep()) {
            throw ApiError(404, "Filial topilmadi.");
        }
        SQLite::Statement query(db,
                                "SELECT id, name, branch_id FROM terminals "
                                "WHERE branch_id = ? AND is_active = 1 ORDER BY name");
        query.bind(1, branchId);
        json list = json::array();
        // Only active terminals are selected, hence the constant is_active; a branch without any
        // gives an empty array.
        while (query.executeStep()) {
            list.push_back({{"id", query.getColumn(0).getString()},
                            {"name", query.getColumn(1).getString()},
                            {"branch_id", query.getColumn(2).getString()},
                            {"is_active", true}});
        }
        return Reply{200, list, {}, {}};
    });
}

}  // namespace

void addAuthRoutes(Router& router, ServerContext& context) {
    // The login lambda holds this decoy by shared_ptr, so it lives as long as the handler. Every
    // handler captures context by reference, so the context must outlive the router.
    auto decoy = std::make_shared<DecoyHash>(context.hasher);

    router.post(kApi, "/auth/check-inn", Access::Public, [&context](const Call& call) {
        const std::string inn = validInn(parseJsonObject(call.request.body));
        const auto company = findCompany(context, inn);
        if (!company) {
            // An unknown INN is still 200 with found false; only a malformed INN is an error.
            return Reply{
                200, {{"found", false}, {"inn", inn}, {"message", "Kompaniya topilmadi"}}, {}, {}};
        }
        return Reply{200,
                     {{"found", true},
                      {"inn", company->inn},
                      {"company", company->name},
                      {"company_id", company->id}},
                     {},
                     {}};
    });

    router.post(kApi, "/auth/login", Access::Public,
                [&context, decoy](const Call& call) { return login(context, *decoy, call); });

    router.get(kApi, "/auth/me", Access::Token, [&context](const Call& call) {
        return Reply{
            200,
            context.db.use([&](SQLite::Database& db) { return userJson(db, call.caller()); }),
            {},
            {}};
    });

    router.post(kApi, "/auth/refresh", Access::Public, [&context](const Call& call) {
        const json body = parseJsonObject(call.request.body);
        const auto renewed = context.tokens.renew(requireString(body, "refresh_token"));
        if (!renewed) {
            throw ApiError(401, "Refresh token is invalid or expired.");
        }
        return Reply{200, tokenAnswer(*renewed), {}, {}};
    });

    router.post(kApi, "/auth/verify-pin", Access::Token,
                [&context](const Call& call) { return verifyPin(context, call); });

    router.get(kApi, "/terminals", Access::Token,
               [&context](const Call& call) { return terminals(context, call); });
}

}  // namespace savdix::backoffice
