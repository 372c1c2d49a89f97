/*
 * Assembles the server. The constructor builds the database, hasher, token service, throttle and
 * fault injector from the options and bundles references to them in context_. configureHttp then
 * tunes the HTTP library and registers every route group on a Router. start binds and runs the
 * library's listen loop on listener_, stop ends that loop and joins the thread, and the destructor
 * calls stop. answer bypasses the socket and hands a request straight to the router.
 */
#include "back_office_server.h"

#include "app_routes.h"
#include "auth_routes.h"
#include "catalog_routes.h"
#include "customer_routes.h"
#include "quick_ack.h"
#include "router.h"
#include "shift_routes.h"
#include "sync_routes.h"

#include <stdexcept>

namespace savdix::backoffice {

namespace {

// Limits for guessing passwords and PINs: ten misses in five minutes per login code.
constexpr int kFailedAttemptLimit = 10;
constexpr std::chrono::seconds kFailedAttemptWindow{300};

// Supplies a body for error answers that came back empty; codes not listed get a generic text.
std::string statusText(int status) {
    switch (status) {
        case 400:
            return "Bad request";
        case 404:
            return "Not found";
        case 405:
            return "Method not allowed";
        case 413:
            return "Request body too large";
        case 414:
            return "Request address too long";
        default:
            return "Request failed";
    }
}

}  // namespace

// Members are initialized in their declared order, and each initializer uses only members declared
// before it (tokens_ uses db_, context_ uses most of them), so that order in the header must be
// kept.
BackOfficeServer::BackOfficeServer(ServerOptions options)
    : options_(std::move(options)),
      db_(options_.dataFolder),
      hasher_(options_.hashStrength),
      tokens_(db_, options_.clock, options_.accessTokenTtl, options_.refreshTokenTtl),
      throttle_(options_.clock, kFailedAttemptLimit, kFailedAttemptWindow),
      faults_(options_.faultSeed),
      context_{db_, tokens_, hasher_, throttle_, options_.clock, options_.release} {
    configureHttp();
}

BackOfficeServer::~BackOfficeServer() {
    stop();
}

void BackOfficeServer::configureHttp() {
    // A till pushing batch after batch must not wait for Nagle's algorithm; accepted
    // sockets inherit the option from the listening one.
    http_.set_tcp_nodelay(true);
    http_.set_payload_max_length(options_.maxBodyBytes);
    // Caps how many requests one kept-alive connection may carry.
    http_.set_keep_alive_max_count(1000);
    // The other end of the same stall: the library calls its logger after each answer is sent.
    http_.set_logger([](const httplib::Request& request, const httplib::Response&) {
        acknowledgeNextRequestAtOnce(request);
    });
    http_.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // A body that is already set is left unchanged.
        if (response.body.empty()) {
            response.set_content(dumpJson({{"message", statusText(response.status)}}),
                                 "application/json; charset=utf-8");
        }
    });
    http_.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            // Every exception that escapes a handler becomes the same 500 body, so no exception
            // text reaches the client.
            response.status = 500;
            response.set_content(dumpJson({{"message", "Internal server error"}}),
                                 "application/json; charset=utf-8");
        });

    // The router is built after the library settings and receives the database, tokens and faults
    // directly; every route group then registers on it with the shared context.
    router_ = std::make_unique<Router>(http_, db_, tokens_, faults_);
    addAuthRoutes(*router_, context_);
    addCatalogRoutes(*router_, context_);
    addCustomerRoutes(*router_, context_);
    addShiftRoutes(*router_, context_);
    addSyncRoutes(*router_, context_);
    addAppRoutes(*router_, context_);
}

int BackOfficeServer::start() {
    // For port 0 the library picks a free port and returns it, or a negative value on failure. For
    // a fixed port it reports only success, so the requested port is stored, or -1 on failure.
    if (options_.port == 0) {
        port_ = http_.bind_to_any_port(options_.host);
    } else {
        port_ = http_.bind_to_port(options_.host, options_.port) ? options_.port : -1;
    }
    if (port_ <= 0) {
        throw std::runtime_error("cannot listen on " + options_.host + ":" +
                                 std::to_string(options_.port));
    }
    // Polls every millisecond until the library reports it is running, so a caller can connect as
    // soon as start returns.
    listener_ = std::thread([this] { http_.listen_after_bind(); });
    while (!http_.is_running() && listener_.joinable()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return port_;
}

void BackOfficeServer::stop() {
    http_.stop();
    // The joinable check lets stop run twice without joining twice, as happens when main stops the
    // server and the destructor then calls stop again.
    if (listener_.joinable()) {
        listener_.join();
    }
}

std::optional<Reply> BackOfficeServer::answer(const std::string& method, httplib::Request& request) {
    return router_->answer(method, request);
}

std::string BackOfficeServer::baseUrl() const {
    // Uses port_, which stays 0 until start has bound.
    return "http://" + options_.host + ":" + std::to_string(port_) + "/api/v1";
}

}  // namespace savdix::backoffice
