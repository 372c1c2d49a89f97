/*
 * Tests that the program's network setup ignores every proxy source and still checks TLS
 * certificates by Qt's default rules. HostileProxySettings saves and clears the proxy environment
 * variables, points five of them at a dead port, turns on Qt's system proxy lookup and sets an
 * application proxy to that same port. Its destructor restores the environment and calls
 * installDirectConnections again. The first test proves the hostile setup really changes Qt's
 * proxy resolution before installing direct connections, then checks resolution, a manager made
 * earlier and live GETs. The second test runs a self-signed server: an ordinary client must refuse
 * it, while a client built under TrustedForThisTest must accept it.
 */
#include "core/net/api_client.h"
#include "core/net/direct_connections.h"
#include "core/net/http_error.h"
#include "core/net/http_transport.h"
#include "core/net/network_manager_factory.h"
#include "platform/store/memory_secure_store.h"
#include "testkit/await.h"
#include "testkit/scripted_server.h"
#include "testkit/self_signed_identity.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

#include <algorithm>
#include <functional>
#include <memory>

namespace savdix {
namespace {

using testkit::await;
using testkit::ScriptedReply;
using testkit::ScriptedServer;

// The worst a till can be set up with: proxies in the environment pointing at a dead port,
// Qt told to follow the system settings, and an application proxy to the same dead port.
// Everything is put back afterwards.
class HostileProxySettings {
public:
    // All eight names, no_proxy and NO_PROXY included, are saved and unset first, so no exclusion
    // list can let a host slip past the dead proxy. Only five of them are then set to it.
    explicit HostileProxySettings(int deadPort) {
        const QByteArray dead = "http://127.0.0.1:" + QByteArray::number(deadPort);
        for (const char* name : names) {
            // The set flag is kept apart from the value because qgetenv gives an empty array for
            // an unset variable, and the destructor must unset such a variable rather than set it
            // to empty.
            saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qunsetenv(name);
        }
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy"}) {
            qputenv(name, dead);
        }
        // With system configuration on, Qt's proxy resolution reads the environment variables set
        // above, so they reach QNetworkProxyFactory::proxyForQuery.
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        // A second, independent route to the dead port, so direct connections must also override
        // an explicit application proxy.
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), static_cast<quint16>(deadPort)));
    }

    // Only the environment is restored value by value; the factory and application proxy are reset
    // by installDirectConnections instead.
    ~HostileProxySettings() {
        for (const auto& [name, value, wasSet] : saved_) {
            if (wasSet) {
                qputenv(name, value);
            } else {
                qunsetenv(name);
            }
        }
        // This process stays direct afterwards, as the program itself is.
        installDirectConnections();
    }

private:
    // Saved and restored in this order; the constructor sets only the five lower-case and HTTP(S)
    // names.
    static constexpr const char* names[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                            "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};
    struct Saved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<Saved> saved_;
};

// The server is destroyed on return, which frees the port it held, so a proxy pointed there gets
// no answer.
int deadPort() {
    ScriptedServer gone;
    return gone.port();
}

// One GET straight through a manager, without ApiClient in between.
QCoro::Task<int> statusOf(QNetworkAccessManager& manager, QUrl url) {
    // Goes through the given manager alone, so the outcome shows that manager's own proxy
    // behaviour.
    HttpTransport transport(manager, {});
    HttpRequest request;
    request.url = url;
    const HttpResponse response = co_await transport.send(std::move(request));
    co_return response.status;
}

// True only when every proxy Qt resolves for the URL is NoProxy. No connection is opened, so a
// remote host can be tested offline.
bool resolvesDirect(const QUrl& url) {
    const auto proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    return std::all_of(proxies.begin(), proxies.end(),
                       [](const QNetworkProxy& proxy) { return proxy.type() == QNetworkProxy::NoProxy; });
}

TEST(DirectConnectionsTest, ProxySettingsOfTheSystemAndTheEnvironmentAreIgnored) {
    ScriptedServer server;
    server.on("GET", "/ping", ScriptedReply::json({{"pong", true}}));
    // Qt never sends loopback traffic through a proxy, so the outcome for a real server is
    // checked on Qt's proxy resolution, which contacts nobody.
    const QUrl remoteServer(QStringLiteral("https://shop.example/api/v1/auth/me"));
    HostileProxySettings hostile(deadPort());
    // Without this guard the later checks could pass just because the hostile settings had no
    // effect.
    ASSERT_FALSE(resolvesDirect(remoteServer)) << "the hostile settings must matter to begin with";
    // Made before installDirectConnections, to show that the change also reaches managers that
    // already exist.
    auto madeEarlier = makeDirectNetworkManager();

    installDirectConnections();

    EXPECT_TRUE(resolvesDirect(remoteServer));
    // A plain-HTTP address on a private network must be direct as well, not only the HTTPS server.
    EXPECT_TRUE(resolvesDirect(QUrl(QStringLiteral("http://10.20.30.40:8080/api/v1"))));
    EXPECT_EQ(madeEarlier->proxy().type(), QNetworkProxy::NoProxy);
    // A manager that does not come from the factory is included: it must reach the loopback server
    // despite the hostile environment.
    QNetworkAccessManager plain;
    EXPECT_EQ(await(statusOf(plain, QUrl(server.url("/ping")))), 200);
    EXPECT_EQ(await(statusOf(*madeEarlier, QUrl(server.url("/ping")))), 200);
}

// Makes `certificate` trusted by every request built while it lives; the earlier trust store
// comes back afterwards.
class TrustedForThisTest {
public:
    // Copies the current default, adds the PEM's certificates as CAs and installs the result, so
    // managers built from now on accept the identity.
    explicit TrustedForThisTest(const QByteArray& pem) : saved_(QSslConfiguration::defaultConfiguration()) {
        QSslConfiguration configuration = saved_;
        configuration.addCaCertificates(QSslCertificate::fromData(pem, QSsl::Pem));
        QSslConfiguration::setDefaultConfiguration(configuration);
    }
    ~TrustedForThisTest() { QSslConfiguration::setDefaultConfiguration(saved_); }

private:
    QSslConfiguration saved_;
};

TEST(DirectConnectionsTest, CertificatesAreVerifiedByQtsNormalRules) {
    if (!QSslSocket::supportsSsl()) {
        GTEST_SKIP() << "no TLS backend in this Qt";
    }
    testkit::SelfSignedIdentity identity;
    ScriptedServer server(identity);
    server.on("GET", "/api/v1/app/version", ScriptedReply::json({{"version", "1.2.0"}}));
    auto store = std::make_shared<MemorySecureStore>();
    // Base URL of the TLS server with default-constructed time-outs.
    const ApiClient::Options options{server.url("/api/v1"), {}};

    {
        // This scope ends before any trust is added, so this client sees only the stock CA list.
        ApiClient untrusting(store, makeDirectNetworkManager(), options);
        try {
            await(untrusting.httpClient().get(QStringLiteral("/app/version")));
            ADD_FAILURE() << "a certificate nobody trusts was accepted";
        } catch (const HttpError& error) {
            // A refused handshake yields no HTTP response and is classed as a connection failure.
            EXPECT_TRUE(error.noResponse());
            EXPECT_EQ(error.kind(), HttpError::Kind::connection) << error.message().toStdString();
        }
    }
    {
        // Destroyed at the end of the block, which puts the saved default configuration back for
        // later tests.
        TrustedForThisTest trusted(identity.certificatePem());
        ApiClient trusting(store, makeDirectNetworkManager(), options);
        EXPECT_EQ(await(trusting.httpClient().get(QStringLiteral("/app/version")))["version"], "1.2.0");
    }
    // Exactly one recorded request: the refused attempt never got past the handshake, and the
    // trusted one did.
    EXPECT_EQ(server.requests("GET", "/api/v1/app/version").size(), 1u)
        << "the refused handshake never reached the route";
}

}  // namespace
}  // namespace savdix
