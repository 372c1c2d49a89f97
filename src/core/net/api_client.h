#pragma once

#include "core/net/http_client.h"
#include "core/net/http_transport.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace savdix {

class SecureStore;

// The one client of the back-office server: which server to talk to, the tokens of the signed-in
// user and the small sign-in values, all kept in the secure store; and httpClient(), through
// which every call goes.
class ApiClient {
public:
    struct Options {
        QString defaultBaseUrl;  // empty: the build's default server
        HttpTimeouts timeouts;
    };

    // Store keys.
    static constexpr const char* baseUrlKey = "api_base_url";
    static constexpr const char* baseUrlMigratedKey = "api_base_url_migrated_v1";
    static constexpr const char* accessTokenKey = "access_token";
    static constexpr const char* refreshTokenKey = "refresh_token";
    static constexpr const char* deviceIdKey = "device_id";
    static constexpr const char* companyInnKey = "company_inn";
    static constexpr const char* lastLoginCodeKey = "last_login_code";

    ApiClient(std::shared_ptr<SecureStore> store, std::unique_ptr<QNetworkAccessManager> manager,
              Options options = {});
    ~ApiClient();
    ApiClient(const ApiClient&) = delete;
    ApiClient& operator=(const ApiClient&) = delete;

    HttpClient& httpClient() { return *httpClient_; }
    const QString& defaultBaseUrl() const { return defaultBaseUrl_; }

    // The base URL to use now: the stored one, or the default. Addresses of the retired test
    // server are replaced by the default once.
    QCoro::Task<QString> baseUrl();
    // Stores a chosen base URL without blanks or trailing slashes; empty text brings the default
    // back.
    QCoro::Task<void> setBaseUrl(QString url);

    // Stores the tokens of a sign-in. Without a refresh token any stored one is removed: it
    // belongs to an earlier sign-in and must not renew this one into somebody else's session.
    QCoro::Task<void> saveTokens(QString accessToken, std::optional<QString> refreshToken = {});
    // Forgets the tokens; the INN, the login code and the server address stay.
    QCoro::Task<void> clear();

    QCoro::Task<std::optional<QString>> companyInn();
    QCoro::Task<void> setCompanyInn(QString inn);
    QCoro::Task<std::optional<QString>> lastLoginCode();
    QCoro::Task<void> setLastLoginCode(QString loginCode);

private:
    std::shared_ptr<SecureStore> store_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    QString defaultBaseUrl_;
    HttpTransport transport_;
    std::unique_ptr<HttpClient> httpClient_;
};

}  // namespace savdix
