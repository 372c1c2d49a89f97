#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <utility>
#include <vector>

class QNetworkAccessManager;

namespace savdix {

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

// Sends one request on a network manager with real connect and receive limits. Any status is
// a response; only a call that got no answer at all throws (HttpError with noResponse()).
class HttpTransport {
public:
    HttpTransport(QNetworkAccessManager& manager, HttpTimeouts timeouts);

    QCoro::Task<HttpResponse> send(HttpRequest request) const;

    const HttpTimeouts& timeouts() const { return timeouts_; }

private:
    QNetworkAccessManager& manager_;
    HttpTimeouts timeouts_;
};

}  // namespace savdix
