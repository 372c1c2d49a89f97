#pragma once
// A real HTTP server on 127.0.0.1 for tests: it answers from per-route scripts and remembers
// every request it received.
//
//   testkit::ScriptedServer server;                         // listens on an ephemeral port
//   server.on("GET", "/api/v1/products", ScriptedReply::json({{"data", json::array()}}));
//   server.onSequence("POST", "/api/v1/sync/push",
//                     {ScriptedReply::drop(), ScriptedReply::json(results)});
//   ... point the client at server.url("/api/v1") and run it ...
//   EXPECT_EQ(server.requests("POST", "/api/v1/sync/push").size(), 2u);
//
// A script can answer any status and body, answer late, answer malformed JSON, close the
// connection without any answer, or never answer at all (until the server stops). A request
// with no script gets 404 {"message": "no script for <METHOD> <path>"}. Handlers run on the
// server's own threads; everything here may be called from the test's thread at any time.
// Constructed with a SelfSignedIdentity it speaks HTTPS instead (there a dropped connection
// is answered with a 502, as TLS streams cannot be cut short from a handler).

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace savdix::testkit {

class SelfSignedIdentity;

// One request as the server received it.
struct RecordedRequest {
    std::string method;
    std::string path;    // decoded, without the query
    std::string target;  // as sent on the request line
    std::multimap<std::string, std::string> query;  // decoded
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    bool hasHeader(std::string_view name) const;  // names compare case-insensitively
    std::string header(std::string_view name) const;  // empty when absent
    std::string queryValue(const std::string& name) const;  // empty when absent
    nlohmann::ordered_json json() const;  // the body parsed; throws when it is not JSON
};

// What a route answers.
struct ScriptedReply {
    int status = 200;
    std::string body = "{}";
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::milliseconds delay{0};  // wait this long before answering
    bool dropConnection = false;         // close the connection without answering
    bool neverAnswer = false;            // hold the connection open until the server stops
    // Announce the whole body but close the connection after this many bytes of it.
    std::optional<std::size_t> cutAfterBytes;

    static ScriptedReply json(const nlohmann::ordered_json& body, int status = 200);
    static ScriptedReply text(std::string body, int status = 200,
                              std::string contentType = "text/plain; charset=utf-8");
    // A body announced as JSON that does not parse.
    static ScriptedReply malformedJson(int status = 200);
    static ScriptedReply drop();
    static ScriptedReply never();
    ScriptedReply delayedBy(std::chrono::milliseconds by) const;
    ScriptedReply cutAfter(std::size_t bytes) const;
};

class ScriptedServer {
public:
    using Handler = std::function<ScriptedReply(const RecordedRequest&)>;

    ScriptedServer();
    explicit ScriptedServer(const SelfSignedIdentity& identity);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>" (or https).
    QString origin() const;
    // The origin followed by path, e.g. url("/api/v1").
    QString url(std::string_view path = {}) const;

    // Every request to method + path gets reply (replacing any earlier script of the route).
    void on(const std::string& method, const std::string& path, ScriptedReply reply);
    // Replies in turn; the last one repeats.
    void onSequence(const std::string& method, const std::string& path,
                    std::vector<ScriptedReply> replies);
    // A reply worked out from the request, on the server's thread.
    void onRequest(const std::string& method, const std::string& path, Handler handler);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests(const std::string& method, const std::string& path) const;
    void clearRequests();

    struct State;

private:
    void start(bool tls, const SelfSignedIdentity* identity);

    std::shared_ptr<State> state_;
};

}  // namespace savdix::testkit
