#pragma once

#include "clock.h"
#include "database.h"

#include <chrono>
#include <optional>
#include <string>

namespace savdix::backoffice {

struct IssuedTokens {
    std::string accessToken;
    std::string refreshToken;
    long long accessExpiresIn = 0;  // seconds
};

// Bearer tokens: random texts handed out once, kept only as digests with an expiry.
class TokenService {
public:
    TokenService(Database& db, Clock clock, std::chrono::seconds accessTtl,
                 std::chrono::seconds refreshTtl);

    IssuedTokens issue(const std::string& userId);
    // The user id of a live access token.
    std::optional<std::string> userForAccessToken(const std::string& token);
    // A new access token for a live refresh token of an active user.
    std::optional<IssuedTokens> renew(const std::string& refreshToken);

private:
    std::string store(SQLite::Database& db, const std::string& userId, const std::string& kind,
                      std::chrono::seconds ttl);
    std::optional<std::string> lookup(const std::string& token, const std::string& kind);
    long long nowMs() const;

    Database& db_;
    Clock clock_;
    std::chrono::seconds accessTtl_;
    std::chrono::seconds refreshTtl_;
};

}  // namespace savdix::backoffice
