#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace savdix {

// A server call that did not succeed: either an answer outside 200-299 (status and decoded
// body kept so callers can read the server's own message) or no answer at all. The message
// names what went wrong in plain words and never holds a header value, so no token can leak
// through it.
class HttpError : public std::runtime_error {
public:
    enum class Kind {
        status,          // the server answered with a status outside 200-299
        connectTimeout,  // no connection within the connect time-out
        receiveTimeout,  // connected, but the answer stalled for longer than the receive time-out
        connection,      // refused, host unknown, closed early, TLS refused, aborted
    };

    HttpError(Kind kind, int status, nlohmann::ordered_json body, QString message);

    // An answer with a status outside 200-299.
    static HttpError fromStatus(int status, nlohmann::ordered_json body, const QString& reason);
    // A call that got no answer at all.
    static HttpError noAnswer(Kind kind, QString message);

    Kind kind() const noexcept { return kind_; }
    // The HTTP status, or 0 when there was no answer.
    int status() const noexcept { return status_; }
    // The answer's body: an object or array when it was JSON, a string when it was other text,
    // null when there was none.
    const nlohmann::ordered_json& body() const noexcept { return body_; }
    bool noResponse() const noexcept { return kind_ != Kind::status; }
    bool isTimeout() const noexcept {
        return kind_ == Kind::connectTimeout || kind_ == Kind::receiveTimeout;
    }
    const QString& message() const noexcept { return message_; }

private:
    Kind kind_;
    int status_;
    nlohmann::ordered_json body_;
    QString message_;
};

}  // namespace savdix
