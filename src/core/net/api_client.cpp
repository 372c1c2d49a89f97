/*
 * Keeps the server address, the sign-in tokens and small sign-in values in the secure store, and
 * owns the transport and HttpClient that every call uses. HttpClient asks baseUrl() for the
 * address on each call through a lambda that captures this, so a setBaseUrl applies from the next
 * call on. The retired-test-server check runs until the migrated flag is stored.
 */
#include "core/net/api_client.h"

#include "core/net/secure_store.h"
#include "savdix/build_config.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>

namespace savdix {

namespace {

QString key(const char* name) { return QString::fromLatin1(name); }

// Addresses of the test server that early tills were pointed at.
bool isRetiredTestServer(const QString& url) {
    // Matches the patterns anywhere in the text, port included.
    return url.contains(QLatin1String("172.25.")) || url.contains(QLatin1String(":7114"));
}

}  // namespace

// The initializers rely on declaration order: transport_ needs *manager_, and httpClient_ needs
// *store_ and transport_.
ApiClient::ApiClient(std::shared_ptr<SecureStore> store,
                     std::unique_ptr<QNetworkAccessManager> manager, Options options)
    : store_(std::move(store)),
      manager_(std::move(manager)),
      defaultBaseUrl_(options.defaultBaseUrl.isEmpty()
                          ? QString::fromUtf8(build::defaultApiUrl)
                          : options.defaultBaseUrl),
      transport_(*manager_, options.timeouts),
      httpClient_(std::make_unique<HttpClient>(
          *store_, [this] { return baseUrl(); }, transport_)) {}

ApiClient::~ApiClient() = default;

QCoro::Task<QString> ApiClient::baseUrl() {
    const auto stored = co_await store_->read(key(baseUrlKey));
    // Copies: QCoro's co_return of a non-const lvalue moves from it, and this one is a member.
    const QString fallback = defaultBaseUrl_;
    // A missing or blank stored address gives the default without writing anything.
    if (!stored || stored->trimmed().isEmpty()) {
        co_return fallback;
    }
    // Any stored flag value counts; its content is not checked.
    if (co_await store_->read(key(baseUrlMigratedKey))) {
        co_return *stored;
    }
    if (isRetiredTestServer(*stored)) {
        co_await store_->write(key(baseUrlKey), defaultBaseUrl_);
        co_await store_->write(key(baseUrlMigratedKey), QStringLiteral("1"));
        co_return fallback;
    }
    co_return *stored;
}

QCoro::Task<void> ApiClient::setBaseUrl(QString url) {
    static const QRegularExpression trailingSlashes(QStringLiteral("/+$"));
    const QString cleaned = url.trimmed().remove(trailingSlashes);
    if (cleaned.isEmpty()) {
        co_await store_->remove(key(baseUrlKey));
    } else {
        co_await store_->write(key(baseUrlKey), cleaned);
    }
    // The flag is set after every explicit choice, so an address the user picks is kept even if it
    // matches the retired pattern.
    co_await store_->write(key(baseUrlMigratedKey), QStringLiteral("1"));
}

QCoro::Task<void> ApiClient::saveTokens(QString accessToken, std::optional<QString> refreshToken) {
    co_await store_->write(key(accessTokenKey), accessToken);
    // An empty refresh token is treated like none and removes the stored one.
    if (refreshToken && !refreshToken->isEmpty()) {
        co_await store_->write(key(refreshTokenKey), *refreshToken);
    } else {
        co_await store_->remove(key(refreshTokenKey));
    }
}

QCoro::Task<void> ApiClient::clear() {
    // Only the two tokens are removed; device_id is not touched either.
    co_await store_->remove(key(accessTokenKey));
    co_await store_->remove(key(refreshTokenKey));
}

QCoro::Task<std::optional<QString>> ApiClient::companyInn() {
    co_return co_await store_->read(key(companyInnKey));
}

QCoro::Task<void> ApiClient::setCompanyInn(QString inn) {
    co_await store_->write(key(companyInnKey), inn);
}

QCoro::Task<std::optional<QString>> ApiClient::lastLoginCode() {
    co_return co_await store_->read(key(lastLoginCodeKey));
}

QCoro::Task<void> ApiClient::setLastLoginCode(QString loginCode) {
    co_await store_->write(key(lastLoginCodeKey), loginCode);
}

}  // namespace savdix
