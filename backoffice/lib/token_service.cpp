/*
 * Issues and checks bearer tokens in the tokens table. store makes a random token, saves only its
 * digest with an expiry in milliseconds since the epoch, and hands back the plain text. lookup
 * digests a presented token and finds an unexpired row of the asked kind whose user is active.
 * issue writes a fresh access and refresh pair; renew adds only a new access token.
 */
#include "token_service.h"

#include "password_hasher.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace savdix::backoffice {

TokenService::TokenService(Database& db, Clock clock, std::chrono::seconds accessTtl,
                           std::chrono::seconds refreshTtl)
    : db_(db), clock_(std::move(clock)), accessTtl_(accessTtl), refreshTtl_(refreshTtl) {}

long long TokenService::nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock_().time_since_epoch())
        .count();
}

std::string TokenService::store(SQLite::Database& db, const std::string& userId,
                                const std::string& kind, std::chrono::seconds ttl) {
    const std::string token = randomToken();
    SQLite::Statement insert(
        db, "INSERT INTO tokens (token_hash, user_id, kind, expires_at) VALUES (?, ?, ?, ?)");
    insert.bind(1, tokenDigest(token));
    insert.bind(2, userId);
    insert.bind(3, kind);
    // Expiry is now plus the ttl in ms: a ttl of 900 s at now 1 000 000 ms gives 1 900 000.
    insert.bind(4, static_cast<int64_t>(nowMs() + ttl.count() * 1000));
    insert.exec();
    return token;
}

IssuedTokens TokenService::issue(const std::string& userId) {
    return db_.use([&](SQLite::Database& db) {
        SQLite::Transaction tx(db);
        // Expired rows are deleted on each issue, in the same transaction as the new pair. A row
        // expiring exactly now is removed, in line with lookup's strict "> now".
        SQLite::Statement prune(db, "DELETE FROM tokens WHERE expires_at <= ?");
        prune.bind(1, static_cast<int64_t>(nowMs()));
        prune.exec();
        IssuedTokens out;
        out.accessToken = store(db, userId, "access", accessTtl_);
        out.refreshToken = store(db, userId, "refresh", refreshTtl_);
        out.accessExpiresIn = accessTtl_.count();
        tx.commit();
        return out;
    });
}

std::optional<std::string> TokenService::lookup(const std::string& token, const std::string& kind) {
    // An empty token gives nullopt without touching the database.
    if (token.empty()) {
        return std::nullopt;
    }
    return db_.use([&](SQLite::Database& db) -> std::optional<std::string> {
        SQLite::Statement query(db,
                                "SELECT t.user_id FROM tokens t JOIN users u ON u.id = t.user_id "
                                "WHERE t.token_hash = ? AND t.kind = ? AND t.expires_at > ? "
                                "AND u.is_active = 1");
        query.bind(1, tokenDigest(token));
        query.bind(2, kind);
        query.bind(3, static_cast<int64_t>(nowMs()));
        if (!query.executeStep()) {
            return std::nullopt;
        }
        return query.getColumn(0).getString();
    });
}

std::optional<std::string> TokenService::userForAccessToken(const std::string& token) {
    return lookup(token, "access");
}

std::optional<IssuedTokens> TokenService::renew(const std::string& refreshToken) {
    const auto userId = lookup(refreshToken, "refresh");
    if (!userId) {
        return std::nullopt;
    }
    // Unlike issue, no expired rows are pruned and no transaction wraps this insert.
    return db_.use([&](SQLite::Database& db) {
        IssuedTokens out;
        out.accessToken = store(db, *userId, "access", accessTtl_);
        // The till keeps its refresh token; it stays valid until its own expiry.
        out.refreshToken = refreshToken;
        out.accessExpiresIn = accessTtl_.count();
        return out;
    });
}

}  // namespace savdix::backoffice
