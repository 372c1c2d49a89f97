#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

class QNetworkAccessManager;

namespace savdix {

class CancelToken;

// How long a call may wait. Zero switches a limit off. There is deliberately no send limit:
// a slow upload that keeps moving is not a failure.
struct HttpTimeouts {
    // From the start of the call (and again whenever the socket starts a new connection
    // attempt) until the request has gone out on an established connection.
    std::chrono::milliseconds connect{15'000};
    // Once connected: the longest silence allowed while waiting for, or reading, the answer.
    std::chrono::milliseconds receive{30'000};
};

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Requests that carry credentials must not be carried to another host by a redirect.
    bool sameOriginRedirectsOnly = true;
};

struct HttpResponse {
    int status = 0;
    QByteArray reason;
    QByteArray body;
};

// Where a download's body goes while it arrives, instead of into the response.
struct HttpDownloadSink {
    // Each received piece of a 2xx body, in order. The body of any other answer is kept in the
    // response as usual, so an error page never reaches the sink.
    std::function<void(const QByteArray& chunk)> chunk;
    // After every received piece of a 2xx body: bytes so far, and the announced length or -1.
    std::function<void(qint64 received, qint64 total)> progress;
    // Replaces the receive limit of the transport for this call; zero keeps it.
    std::chrono::milliseconds receiveLimit{0};
    // Aborts the call when cancelled; the call then fails like a connection that broke off.
    const CancelToken* cancel = nullptr;
};

// Sends one request on a network manager with real connect and receive limits. Any status is
// a response; only a call that got no answer at all throws (HttpError with noResponse()).
class HttpTransport {
public:
    HttpTransport(QNetworkAccessManager& manager, HttpTimeouts timeouts);

    QCoro::Task<HttpResponse> send(HttpRequest request) const;
    // The same for a large body that must not be held in memory: a 2xx body goes to the sink
    // piece by piece and the response's body stays empty. A cancelled call throws HttpError
    // (connection, "The request was cancelled").
    QCoro::Task<HttpResponse> download(HttpRequest request, HttpDownloadSink sink) const;

    const HttpTimeouts& timeouts() const { return timeouts_; }

private:
    QNetworkAccessManager& manager_;
    HttpTimeouts timeouts_;
};

}  // namespace savdix
