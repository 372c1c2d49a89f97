/*
 * Runs an httplib server on a loopback port in its own thread and sends every GET, POST, PUT,
 * PATCH and DELETE to State::serve. That method records the request, looks up a handler by exact
 * method and path, and turns the handler's ScriptedReply into a response. Routes, received
 * requests and the stopping flag live in one State behind a shared_ptr, guarded by its mutex,
 * because both the server's threads and the test's thread use them. On non-Windows builds the
 * plain-HTTP server is a CuttableServer, whose connection loop publishes its stream in a
 * thread-local so serve can drop a connection without answering.
 */
#include "testkit/scripted_server.h"

#include "testkit/self_signed_identity.h"

#include <httplib.h>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace savdix::testkit {

namespace {

// Header names are compared this way because HTTP treats them case-insensitively; a size mismatch
// returns false before any character is looked at.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast to unsigned char keeps std::tolower defined for bytes above 127, which
               // would otherwise be negative chars.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

#ifndef _WIN32
// A socket stream that a handler can cut: once dropped, nothing more is written and the
// connection is closed without an answer. Reads are buffered, since httplib reads request
// lines a byte at a time.
class CuttableStream final : public httplib::Stream {
public:
    // The stream does not own the socket; process_and_close_socket shuts it down and closes it
    // after the loop.
    explicit CuttableStream(int socket) : socket_(socket) {}

    // Bytes already buffered count as readable, so a request read ahead into buffer_ (a pipelined
    // keep-alive request) is served without waiting on the socket.
    bool is_readable() const override { return buffered() > 0 || waitFor(POLLIN, 5000); }
    bool is_writable() const override { return !dropped_ && waitFor(POLLOUT, 5000); }

    // One recv of up to 4096 bytes refills buffer_, but only once it is empty, so httplib's
    // one-byte reads mostly cost no system call. It returns -1 after 5 s without data, and passes
    // on recv's 0 (peer closed) or negative result with the buffer left empty.
    ssize_t read(char* ptr, size_t size) override {
        if (buffered() == 0) {
            if (!waitFor(POLLIN, 5000)) {
                return -1;
            }
            const ssize_t n = ::recv(socket_, buffer_, sizeof buffer_, 0);
            if (n <= 0) {
                return n;
            }
            begin_ = 0;
            end_ = static_cast<size_t>(n);
        }
        // Example: with 10 bytes buffered and size 4, it copies 4 and moves begin_ up by 4; the
        // next reads serve the other 6 before any new recv.
        const size_t n = std::min(size, buffered());
        std::copy_n(buffer_ + begin_, n, ptr);
        begin_ += n;
        return static_cast<ssize_t>(n);
    }

    // Once dropped, every write fails with -1, so nothing httplib tries to send after the handler
    // returns reaches the client.
    ssize_t write(const char* ptr, size_t size) override {
        if (dropped_ || !waitFor(POLLOUT, 5000)) {
            return -1;
        }
        // MSG_NOSIGNAL makes a send to a connection the client already closed return an error
        // instead of raising SIGPIPE in the test process.
        return ::send(socket_, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        address(&::getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        address(&::getsockname, ip, port);
    }
    socket_t socket() const override { return socket_; }

    size_t buffered() const { return end_ - begin_; }
    void drop() { dropped_ = true; }
    bool dropped() const { return dropped_; }

    // Waits in short slices so that a stopping server is noticed.
    bool waitFor(short events, int limitMs, const std::atomic<bool>* stopping = nullptr) const {
        // Polls in 50 ms slices, so a 5000 ms limit is 100 slices, checking stopping before each
        // one. A poll error (-1) also ends the wait, and returns false.
        for (int waited = 0; waited < limitMs; waited += 50) {
            if (stopping && *stopping) {
                return false;
            }
            pollfd entry{socket_, events, 0};
            const int ready = ::poll(&entry, 1, 50);
            if (ready != 0) {
                return ready > 0;
            }
        }
        return false;
    }

private:
    template <typename Query>
    void address(Query query, std::string& ip, int& port) const {
        sockaddr_in addr{};
        socklen_t length = sizeof addr;
        if (query(socket_, reinterpret_cast<sockaddr*>(&addr), &length) == 0) {
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
            ip = text;
            port = ntohs(addr.sin_port);
        }
    }

    int socket_;
    // Bytes received but not yet handed out lie between begin_ and end_.
    char buffer_[4096];
    size_t begin_ = 0;
    size_t end_ = 0;
    bool dropped_ = false;
};

// Set by CuttableServer for one connection on its worker thread; serve runs on that same thread,
// so it reaches the stream of the request it is answering. Null on the TLS server.
thread_local CuttableStream* currentStream = nullptr;

// httplib's server with its connection loop replaced, so that a handler can close the
// connection without answering. Keep-alive works as usual.
class CuttableServer final : public httplib::Server {
public:
    // The flag lives in State, which outlives this server.
    explicit CuttableServer(const std::atomic<bool>& stopping) : stopping_(stopping) {}

private:
    // Serves up to 10000 requests on one connection. Between requests it waits up to 5 s for the
    // next one, unless bytes are already buffered. It stops early when the server is stopping, a
    // request fails, httplib reports the connection closed, or a handler dropped the stream.
    bool process_and_close_socket(socket_t socket) override {
        // Headers and body go out in separate writes; without this, Nagle's algorithm and the
        // client's delayed ACK hold every answer back by some 40 ms.
        const int on = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        CuttableStream stream(socket);
        currentStream = &stream;
        bool ok = true;
        for (int served = 0; served < 10000; ++served) {
            if (stream.buffered() == 0 && !stream.waitFor(POLLIN, 5000, &stopping_)) {
                break;
            }
            bool closed = false;
            ok = process_request(stream, false, closed, nullptr);
            if (!ok || closed || stream.dropped()) {
                break;
            }
        }
        // Cleared before the socket closes, so a later connection on this pool thread never sees a
        // dead stream.
        currentStream = nullptr;
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
        return ok;
    }

    const std::atomic<bool>& stopping_;
};
#endif

// Copies everything a test inspects, so the record outlives httplib's request. The query multimap
// keeps repeated keys.
RecordedRequest record(const httplib::Request& request) {
    RecordedRequest recorded;
    recorded.method = request.method;
    recorded.path = request.path;
    recorded.target = request.target;
    recorded.query.insert(request.params.begin(), request.params.end());
    recorded.headers.assign(request.headers.begin(), request.headers.end());
    recorded.body = request.body;
    return recorded;
}

}  // namespace

bool RecordedRequest::hasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& header) { return equalsIgnoringCase(header.first, name); });
}

std::string RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name)) {
            return value;
        }
    }
    return {};
}

std::string RecordedRequest::queryValue(const std::string& name) const {
    const auto found = query.find(name);
    return found == query.end() ? std::string() : found->second;
}

nlohmann::ordered_json RecordedRequest::json() const { return nlohmann::ordered_json::parse(body); }

ScriptedReply ScriptedReply::json(const nlohmann::ordered_json& body, int status) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = body.dump();
    return reply;
}

ScriptedReply ScriptedReply::text(std::string body, int status, std::string contentType) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

ScriptedReply ScriptedReply::malformedJson(int status) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = R"({"data": [1, 2,)";
    return reply;
}

ScriptedReply ScriptedReply::drop() {
    ScriptedReply reply;
    reply.dropConnection = true;
    return reply;
}

ScriptedReply ScriptedReply::never() {
    ScriptedReply reply;
    reply.neverAnswer = true;
    return reply;
}

ScriptedReply ScriptedReply::delayedBy(std::chrono::milliseconds by) const {
    ScriptedReply reply = *this;
    reply.delay = by;
    return reply;
}

ScriptedReply ScriptedReply::cutAfter(std::size_t bytes) const {
    ScriptedReply reply = *this;
    reply.cutAfterBytes = bytes;
    return reply;
}

struct ScriptedServer::State {
    mutable std::mutex mutex;
    std::condition_variable wake;  // wakes waiting replies when the server stops
    std::atomic<bool> stopping{false};
    std::map<std::pair<std::string, std::string>, Handler> routes;
    std::vector<RecordedRequest> received;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    bool tls = false;

    void serve(const httplib::Request& request, httplib::Response& response) {
        RecordedRequest recorded = record(request);
        Handler handler;
        {
            std::lock_guard lock(mutex);
            // Recorded before matching, so unscripted requests also show up in requests().
            received.push_back(recorded);
            const auto found = routes.find({recorded.method, recorded.path});
            if (found != routes.end()) {
                handler = found->second;
            }
        }
        if (!handler) {
            response.status = 404;
            response.set_content(
                nlohmann::ordered_json{{"message", "no script for " + recorded.method + " " +
                                                       recorded.path}}
                    .dump(),
                "application/json");
            return;
        }
        const ScriptedReply reply = handler(recorded);

        {
            // Waits on wake under the mutex. A never reply sleeps until stopping is set; a delayed
            // one sleeps until its delay passes or stopping is set, whichever comes first. The
            // destructor sets stopping under this mutex before notify_all, so the wakeup cannot be
            // missed.
            std::unique_lock lock(mutex);
            if (reply.neverAnswer) {
                wake.wait(lock, [this] { return stopping.load(); });
            } else if (reply.delay.count() > 0) {
                wake.wait_for(lock, reply.delay, [this] { return stopping.load(); });
            }
        }
        // A drop, or a never reply released by stopping, ends the request. On the cuttable server
        // this marks the stream dropped so nothing is written; on TLS or Windows the answer is a
        // 502.
        if (reply.dropConnection || (reply.neverAnswer && stopping)) {
#ifndef _WIN32
            if (currentStream) {
                currentStream->drop();
                return;
            }
#endif
            response.status = 502;
            return;
        }
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers) {
            response.set_header(name, value);
        }
        // Content-Length announces the whole body. Example: body of 100 bytes, cut 40. A request
        // at offset 0 sends at most 40 bytes; once offset reaches 40 the provider returns false,
        // and the client gets 40 of the 100 announced. A cut at or past the size sends everything.
        // The shared_ptr keeps the body alive in every copy of the provider.
        if (reply.cutAfterBytes) {
            auto body = std::make_shared<const std::string>(reply.body);
            const std::size_t cut = std::min(*reply.cutAfterBytes, body->size());
            // A provider that stops early makes the server close the connection mid-body.
            response.set_content_provider(
                body->size(), reply.contentType,
                [body, cut](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    if (offset >= cut) {
                        return false;
                    }
                    sink.write(body->data() + offset, std::min(length, cut - offset));
                    return true;
                });
            return;
        }
        response.set_content(reply.body, reply.contentType);
    }
};

ScriptedServer::ScriptedServer() : state_(std::make_shared<State>()) { start(false, nullptr); }

ScriptedServer::ScriptedServer(const SelfSignedIdentity& identity)
    : state_(std::make_shared<State>()) {
    start(true, &identity);
}

void ScriptedServer::start(bool tls, const SelfSignedIdentity* identity) {
    State& state = *state_;
    state.tls = tls;
    if (tls) {
        // The identity is dereferenced only here, so the TLS constructor needs a non-null one.
        state.server = std::make_unique<httplib::SSLServer>(identity->certificate(), identity->key());
    } else {
#ifndef _WIN32
        state.server = std::make_unique<CuttableServer>(state.stopping);
#else
        state.server = std::make_unique<httplib::Server>();
#endif
    }
    httplib::Server& server = *state.server;
    // Qt keeps up to six connections per host open; leave room for several clients.
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    server.set_tcp_nodelay(true);
    // Captures state by reference; it stays alive because the destructor joins the server thread
    // before state_ goes.
    const auto serve = [&state](const httplib::Request& request, httplib::Response& response) {
        state.serve(request, response);
    };
    // ".*" matches every path, so unscripted requests reach serve and get its 404 rather than
    // httplib's own.
    server.Get(".*", serve);
    server.Post(".*", serve);
    server.Put(".*", serve);
    server.Patch(".*", serve);
    server.Delete(".*", serve);

    // Binds a free ephemeral port on loopback only; a result of zero or less means no port was
    // bound.
    state.port = server.bind_to_any_port("127.0.0.1");
    if (state.port <= 0) {
        throw std::runtime_error("the scripted server could not bind a loopback port");
    }
    // The busy wait lets the constructor return only once the accept loop is running.
    state.thread = std::thread([&server] { server.listen_after_bind(); });
    while (!server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// stopping is set first, so held replies and the connection loops' waits end; only then is the
// server stopped and its thread joined.
ScriptedServer::~ScriptedServer() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    state_->server->stop();
    if (state_->thread.joinable()) {
        state_->thread.join();
    }
}

int ScriptedServer::port() const { return state_->port; }

QString ScriptedServer::origin() const {
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(state_->tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(state_->port);
}

QString ScriptedServer::url(std::string_view path) const {
    return origin() + QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

void ScriptedServer::on(const std::string& method, const std::string& path, ScriptedReply reply) {
    // The reply is copied into the handler, and every request to the route gets that same reply.
    onRequest(method, path, [reply](const RecordedRequest&) { return reply; });
}

void ScriptedServer::onSequence(const std::string& method, const std::string& path,
                                std::vector<ScriptedReply> replies) {
    if (replies.empty()) {
        throw std::invalid_argument("a sequence needs at least one reply");
    }
    // The counter is atomic because handlers run on several server threads. It clamps at the last
    // reply: with 2 replies, requests 0, 1, 2, 3 get replies 0, 1, 1, 1.
    auto next = std::make_shared<std::atomic<size_t>>(0);
    onRequest(method, path, [replies = std::move(replies), next](const RecordedRequest&) {
        const size_t index = std::min(next->fetch_add(1), replies.size() - 1);
        return replies[index];
    });
}

void ScriptedServer::onRequest(const std::string& method, const std::string& path,
                               Handler handler) {
    std::lock_guard lock(state_->mutex);
    // Assigning replaces any earlier handler for the same method and path.
    state_->routes[{method, path}] = std::move(handler);
}

std::vector<RecordedRequest> ScriptedServer::requests() const {
    std::lock_guard lock(state_->mutex);
    // Returns a copy taken under the lock, so the test holds a snapshot while the server keeps
    // recording.
    return state_->received;
}

std::vector<RecordedRequest> ScriptedServer::requests(const std::string& method,
                                                      const std::string& path) const {
    std::lock_guard lock(state_->mutex);
    std::vector<RecordedRequest> matching;
    // Matches method and decoded path exactly; the query plays no part.
    std::copy_if(state_->received.begin(), state_->received.end(), std::back_inserter(matching),
                 [&](const RecordedRequest& r) { return r.method == method && r.path == path; });
    return matching;
}

void ScriptedServer::clearRequests() {
    std::lock_guard lock(state_->mutex);
    // Only the records are cleared; routes stay as scripted.
    state_->received.clear();
}

}  // namespace savdix::testkit
