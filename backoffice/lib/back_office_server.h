#pragma once

#include "clock.h"
#include "database.h"
#include "fault_injector.h"
#include "login_throttle.h"
#include "password_hasher.h"
#include "server_context.h"
#include "token_service.h"

#include <httplib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace savdix::backoffice {

class Router;
struct Reply;

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8765;         // 0: any free port (tests)
    std::string dataFolder;  // empty: in memory
    std::chrono::seconds accessTokenTtl{12 * 3600};
    std::chrono::seconds refreshTokenTtl{30 * 24 * 3600};
    AppRelease release{"1.2.0", ""};
    HashStrength hashStrength = HashStrength::Interactive;
    Clock clock = systemClock();
    std::size_t maxBodyBytes = 4 * 1024 * 1024;
    unsigned faultSeed = std::random_device{}();
};

// The back-office server: its database, the routes under "/api/v1" and "/storage", and
// the listening thread. Destroying it stops it.
class BackOfficeServer {
public:
    explicit BackOfficeServer(ServerOptions options);
    ~BackOfficeServer();
    BackOfficeServer(const BackOfficeServer&) = delete;
    BackOfficeServer& operator=(const BackOfficeServer&) = delete;

    // Binds and starts answering on a background thread; returns the port. Throws
    // std::runtime_error when the address cannot be bound.
    int start();
    void stop();
    // A request answered in-process by the routes (no socket, no injected faults), for
    // fuzzing; empty when no route matches. Works whether or not the server listens.
    std::optional<Reply> answer(const std::string& method, httplib::Request& request);

    int port() const { return port_; }
    std::string baseUrl() const;

    FaultInjector& faults() { return faults_; }
    TokenService& tokens() { return tokens_; }
    Database& database() { return db_; }
    const PasswordHasher& hasher() const { return hasher_; }
    const Clock& clock() const { return options_.clock; }

private:
    void configureHttp();

    ServerOptions options_;
    Database db_;
    PasswordHasher hasher_;
    TokenService tokens_;
    LoginThrottle throttle_;
    FaultInjector faults_;
    httplib::Server http_;
    ServerContext context_;
    std::unique_ptr<Router> router_;
    std::thread listener_;
    int port_ = 0;
};

}  // namespace savdix::backoffice
