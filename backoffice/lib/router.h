#pragma once

#include "database.h"
#include "fault_injector.h"
#include "token_service.h"
#include "user_record.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace savdix::backoffice {

// One call as a route handler sees it.
struct Call {
    const httplib::Request& request;
    std::optional<UserRecord> user;  // present on routes that need a token

    const UserRecord& caller() const { return *user; }
    std::string pathParam(std::size_t index) const { return request.matches[index + 1].str(); }
    std::string query(const char* name) const {
        return request.has_param(name) ? request.get_param_value(name) : std::string();
    }
};

struct Reply {
    int status = 200;
    nlohmann::json body = nlohmann::json::object();
    // Set for answers that are not JSON (pictures).
    std::string rawBody;
    std::string contentType;
};

enum class Access { Public, Token };

using RouteHandler = std::function<Reply(const Call&)>;

// Registers routes on the httplib server and wraps each with what every route shares:
// the injected faults, the bearer token check and the turning of errors into JSON answers.
class Router {
public:
    Router(httplib::Server& server, Database& db, TokenService& tokens, FaultInjector& faults);

    // `route` is the path template with {name} placeholders, e.g. "/shifts/{id}/close";
    // `base` is put in front of it ("/api/v1" for the API, "" for stored files).
    void get(const std::string& base, const std::string& route, Access access,
             RouteHandler handler);
    void post(const std::string& base, const std::string& route, Access access,
              RouteHandler handler);

    // Routes one request in-process as the listening server would, without the injected faults
    // (the fuzzer's way in: every route's handling of a body, path and query, no socket).
    // Empty when no route of that method matches the request's path.
    std::optional<Reply> answer(const std::string& method, httplib::Request& request);

private:
    struct Route {
        std::string method;
        std::regex pattern;
        Access access;
        RouteHandler handler;
    };

    void remember(const std::string& method, const std::string& pattern, Access access,
                  const RouteHandler& handler);
    httplib::Server::Handler wrap(const std::string& route, Access access, RouteHandler handler);
    Reply run(const httplib::Request& request, Access access, const RouteHandler& handler);

    httplib::Server& server_;
    Database& db_;
    TokenService& tokens_;
    FaultInjector& faults_;
    std::vector<Route> routes_;
};

// Writes a JSON value the way every answer is written (bad UTF-8 replaced, never thrown).
std::string dumpJson(const nlohmann::json& value);

}  // namespace savdix::backoffice
