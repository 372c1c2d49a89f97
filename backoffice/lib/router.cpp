/*
 * Maps HTTP routes to handlers and gives them all the same surrounding treatment. get and post
 * turn a {name} template into a regex, keep the route in routes_ for in-process answer(), and
 * register a wrapped handler on the httplib server. The wrapper applies the injected fault for the
 * route template. run() then checks the bearer token and turns thrown errors into JSON replies,
 * and the wrapper writes the resulting Reply into the httplib response.
 */
#include "router.h"

#include "api_error.h"
#include "connection_dropper.h"

#include <SQLiteCpp/Exception.h>

#include <thread>

namespace savdix::backoffice {

namespace {

std::string routePattern(const std::string& path) {
    // Placeholders match one path segment; {path} may span several (stored files).
    static const std::regex placeholder(R"(\{([a-z_]+)\})");
    std::string pattern;
    auto begin = std::sregex_iterator(path.begin(), path.end(), placeholder);
    std::size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        pattern += path.substr(last, static_cast<std::size_t>(it->position()) - last);
        // "/shifts/{id}/close" becomes "/shifts/([^/]+)/close"; its captures are what
        // Call::pathParam reads, in order.
        pattern += (*it)[1] == "path" ? "(.+)" : "([^/]+)";
        last = static_cast<std::size_t>(it->position() + it->length());
    }
    return pattern + path.substr(last);
}

std::string bearerToken(const httplib::Request& request) {
    const std::string header = request.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // A header that is exactly "Bearer ", or that uses any other scheme, gives an empty token. The
    // prefix check is case-sensitive.
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0) {
        return {};
    }
    return header.substr(prefix.size());
}

Reply message(int status, const std::string& text) {
    return Reply{status, {{"message", text}}, {}, {}};
}

}  // namespace

std::string dumpJson(const nlohmann::json& value) {
    // Compact output with non-ASCII kept as UTF-8; invalid UTF-8 is replaced rather than raising.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Router::Router(httplib::Server& server, Database& db, TokenService& tokens, FaultInjector& faults)
    : server_(server), db_(db), tokens_(tokens), faults_(faults) {}

void Router::get(const std::string& base, const std::string& route, Access access,
                 RouteHandler handler) {
    // remember copies the handler before wrap takes it by move. Swapping these two lines would
    // store an empty function in routes_.
    remember("GET", base + routePattern(route), access, handler);
    server_.Get(base + routePattern(route), wrap(route, access, std::move(handler)));
}

void Router::post(const std::string& base, const std::string& route, Access access,
                  RouteHandler handler) {
    remember("POST", base + routePattern(route), access, handler);
    server_.Post(base + routePattern(route), wrap(route, access, std::move(handler)));
}

void Router::remember(const std::string& method, const std::string& pattern, Access access,
                      const RouteHandler& handler) {
    routes_.push_back(Route{method, std::regex(pattern), access, handler});
}

std::optional<Reply> Router::answer(const std::string& method, httplib::Request& request) {
    for (const Route& route : routes_) {
        // Routes are tried in registration order and the first full-path match wins. A match also
        // fills request.matches, which pathParam reads.
        if (route.method == method && std::regex_match(request.path, request.matches, route.pattern)) {
            return run(request, route.access, route.handler);
        }
    }
    return std::nullopt;
}

Reply Router::run(const httplib::Request& request, Access access, const RouteHandler& handler) {
    // Errors become replies: ApiError keeps its status and text, JSON errors from parsing the body
    // give 422, and anything else gives a 500 that hides the cause.
    try {
        Call call{request, std::nullopt};
        if (access == Access::Token) {
            // A token that userForAccessToken rejects, or whose user is no longer found, ends in
            // 401 before the handler runs.
            const auto userId = tokens_.userForAccessToken(bearerToken(request));
            if (userId) {
                call.user =
                    db_.use([&](SQLite::Database& db) { return findUserById(db, *userId); });
            }
            if (!call.user) {
                return message(401, "Unauthenticated.");
            }
        }
        return handler(call);
    } catch (const ApiError& error) {
        return message(error.status(), error.what());
    } catch (const nlohmann::json::exception& error) {
        return message(422, std::string("Malformed request: ") + error.what());
    } catch (const SQLite::Exception&) {
        return message(500, "Internal server error");
    } catch (const std::exception&) {
        return message(500, "Internal server error");
    }
}

httplib::Server::Handler Router::wrap(const std::string& route, Access access,
                                      RouteHandler handler) {
    return [this, route, access, handler = std::move(handler)](const httplib::Request& request,
                                                               httplib::Response& response) {
        // Faults are chosen per route template, not per concrete path. The delay applies even when
        // the fault then fails the call.
        const FaultDecision fault = faults_.decide(route);
        if (fault.delay.count() > 0) {
            std::this_thread::sleep_for(fault.delay);
        }
        // A Fail answers without running the handler, so nothing is written to the database.
        if (fault.action == FaultAction::Fail) {
            response.status = fault.status;
            response.set_content(dumpJson({{"message", "Injected failure"}}), "application/json");
            return;
        }
        Reply reply = run(request, access, handler);
        if (fault.action == FaultAction::Partial && reply.body.is_object()) {
            const auto results = reply.body.find("results");
            if (results != reply.body.end() && results->is_array()) {
                // Partial keeps the first half of a results array: 5 items keep 2.
                results->erase(results->begin() + static_cast<std::ptrdiff_t>(results->size() / 2), results->end());
            }
        }
        response.status = reply.status;
        // Raw bodies such as pictures bypass the Malformed fault, which only cuts JSON text.
        if (!reply.contentType.empty()) {
            response.set_content(reply.rawBody, reply.contentType.c_str());
        } else {
            std::string body = dumpJson(reply.body);
            if (fault.action == FaultAction::Malformed) {
                response.status = 200;
                body = body.substr(0, body.size() / 2) + "<!-- truncated";
            }
            response.set_content(body, "application/json; charset=utf-8");
        }
        if (fault.action == FaultAction::Drop) {
            // The work is done but the answer is lost, as when a network fails mid-way.
            dropConnection(request.local_addr, request.local_port, request.remote_addr,
                           request.remote_port);
        }
    };
}

}  // namespace savdix::backoffice
