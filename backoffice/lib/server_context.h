#pragma once

#include "clock.h"
#include "database.h"
#include "login_throttle.h"
#include "password_hasher.h"
#include "token_service.h"

#include <string>

namespace savdix::backoffice {

struct AppRelease {
    std::string version;
    std::string url;
};

// What the route groups share; owned by BackOfficeServer.
struct ServerContext {
    Database& db;
    TokenService& tokens;
    const PasswordHasher& hasher;
    LoginThrottle& throttle;
    Clock clock;
    AppRelease release;
};

}  // namespace savdix::backoffice
