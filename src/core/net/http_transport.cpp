#include "core/net/http_transport.h"

#include "core/net/cancel_token.h"
#include "core/net/http_error.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

namespace savdix {

namespace {

struct LaterDeleter {
    void operator()(QNetworkReply* reply) const {
        if (reply) {
            reply->deleteLater();
        }
    }
};

// Watches one reply: a connect limit until the request is out on a live connection, then a
// receive limit that every sign of progress starts again. It aborts the reply when a limit
// passes and remembers which one it was.
class ReplyWatchdog {
public:
    ReplyWatchdog(QNetworkReply& reply, const HttpTimeouts& timeouts)
        : reply_(&reply), timeouts_(timeouts) {
        timer_.setSingleShot(true);
        // A coarse timer may fire up to 5 % early; a limit is a limit.
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { expire(); });
        QObject::connect(&reply, &QNetworkReply::socketStartedConnecting, &timer_, [this] {
            if (!connected_) {
                arm(timeouts_.connect);
            }
        });
        const auto progress = [this] {
            connected_ = true;
            arm(timeouts_.receive);
        };
        QObject::connect(&reply, &QNetworkReply::requestSent, &timer_, progress);
        QObject::connect(&reply, &QNetworkReply::encrypted, &timer_, progress);
        QObject::connect(&reply, &QNetworkReply::metaDataChanged, &timer_, progress);
        QObject::connect(&reply, &QNetworkReply::readyRead, &timer_, progress);
        QObject::connect(&reply, &QNetworkReply::uploadProgress, &timer_, progress);
        QObject::connect(&reply, &QNetworkReply::downloadProgress, &timer_, progress);
        arm(timeouts_.connect);
    }

    std::optional<HttpError::Kind> expired() const { return expired_; }

private:
    void arm(std::chrono::milliseconds limit) {
        if (limit.count() > 0) {
            timer_.start(limit);
        } else {
            timer_.stop();
        }
    }

    void expire() {
        if (expired_ || !reply_ || reply_->isFinished()) {
            return;
        }
        expired_ = connected_ ? HttpError::Kind::receiveTimeout : HttpError::Kind::connectTimeout;
        // Aborting finishes the reply at once, which resumes the awaiting coroutine and may
        // destroy this watchdog; so abort from a fresh event-loop turn instead of from here.
        QPointer<QNetworkReply> reply = reply_;
        QTimer::singleShot(0, reply, [reply] {
            if (reply) {
                reply->abort();
            }
        });
    }

    QPointer<QNetworkReply> reply_;
    HttpTimeouts timeouts_;
    QTimer timer_;
    bool connected_ = false;
    std::optional<HttpError::Kind> expired_;
};

QString seconds(std::chrono::milliseconds limit) {
    if (limit.count() % 1000 == 0) {
        return QStringLiteral("%1 s").arg(limit.count() / 1000);
    }
    return QStringLiteral("%1 ms").arg(limit.count());
}

HttpError connectionError(const QNetworkReply& reply) {
    using E = QNetworkReply::NetworkError;
    QString message;
    switch (reply.error()) {
        case E::ConnectionRefusedError:
            message = QStringLiteral("Connection refused");
            break;
        case E::RemoteHostClosedError:
            message = QStringLiteral("The server closed the connection without an answer");
            break;
        case E::HostNotFoundError:
            message = QStringLiteral("Server not found");
            break;
        case E::SslHandshakeFailedError:
            message = QStringLiteral("Secure connection refused: %1").arg(reply.errorString());
            break;
        case E::TooManyRedirectsError:
        case E::InsecureRedirectError:
            message = QStringLiteral("The server redirected the request elsewhere: refused");
            break;
        case E::OperationCanceledError:
            message = QStringLiteral("The request was cancelled");
            break;
        default:
            // Qt's text names the URL at most; credentials travel in headers and never show.
            message = reply.errorString();
            break;
    }
    return HttpError::noAnswer(HttpError::Kind::connection, message);
}

bool isTransportFailure(QNetworkReply::NetworkError error) {
    const int code = static_cast<int>(error);
    // Qt numbers connection (1-99) and proxy (101-199) failures below the content and server
    // ones, which arrive with an HTTP status.
    return code > 0 && code < 200;
}

}  // namespace

HttpTransport::HttpTransport(QNetworkAccessManager& manager, HttpTimeouts timeouts)
    : manager_(manager), timeouts_(timeouts) {}

namespace {

QNetworkReply* startReply(QNetworkAccessManager& manager, const HttpRequest& request) {
    QNetworkRequest qtRequest(request.url);
    for (const auto& [name, value] : request.headers) {
        qtRequest.setRawHeader(name, value);
    }
    qtRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                           request.sameOriginRedirectsOnly
                               ? QNetworkRequest::SameOriginRedirectPolicy
                               : QNetworkRequest::NoLessSafeRedirectPolicy);
    return request.method == "GET" && request.body.isEmpty()
               ? manager.get(qtRequest)
               : manager.sendCustomRequest(qtRequest, request.method, request.body);
}

// The status and reason of a finished reply; throws when the call got no answer at all.
HttpResponse answerOf(const QNetworkReply& reply, const ReplyWatchdog& watchdog,
                      const HttpTimeouts& timeouts) {
    if (const auto expired = watchdog.expired()) {
        if (*expired == HttpError::Kind::connectTimeout) {
            throw HttpError::noAnswer(
                *expired, QStringLiteral("Connection timed out after %1").arg(seconds(timeouts.connect)));
        }
        throw HttpError::noAnswer(
            *expired,
            QStringLiteral("The server did not answer within %1").arg(seconds(timeouts.receive)));
    }
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransportFailure(reply.error())) {
        throw connectionError(reply);
    }
    HttpResponse response;
    response.status = status.toInt();
    response.reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    return response;
}

bool isSuccessStatus(const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status <= 299;
}

// The body length the server announced, or -1 when it announced none or sent the body encoded
// (the length then counts the encoded bytes, not what the sink receives).
qint64 announcedLength(const QNetworkReply& reply) {
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid() || (!encoding.isEmpty() && encoding != "identity")) {
        return -1;
    }
    return length.toLongLong();
}

// An error page is read for its message only; a larger one is cut here.
constexpr qsizetype maxErrorBody = 64 * 1024;

}  // namespace

QCoro::Task<HttpResponse> HttpTransport::send(HttpRequest request) const {
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(startReply(manager_, request));
    ReplyWatchdog watchdog(*reply, timeouts_);

    co_await reply.get();

    HttpResponse response = answerOf(*reply, watchdog, timeouts_);
    response.body = reply->readAll();
    co_return response;
}

QCoro::Task<HttpResponse> HttpTransport::download(HttpRequest request, HttpDownloadSink sink) const {
    if (sink.cancel && sink.cancel->isCancelled()) {
        throw HttpError::noAnswer(HttpError::Kind::connection,
                                  QStringLiteral("The request was cancelled"));
    }
    HttpTimeouts limits = timeouts_;
    if (sink.receiveLimit.count() > 0) {
        limits.receive = sink.receiveLimit;
    }
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(startReply(manager_, request));
    ReplyWatchdog watchdog(*reply, limits);

    // The receiver of every connection below: they end with this call, even though the reply
    // itself is deleted only later.
    QObject context;
    QByteArray errorBody;
    qint64 delivered = 0;
    QNetworkReply* const raw = reply.get();
    const auto drain = [raw, &sink, &errorBody, &delivered] {
        if (!raw->isOpen()) {
            return;  // aborted: nothing more to read
        }
        const QByteArray piece = raw->readAll();
        if (piece.isEmpty()) {
            return;
        }
        if (isSuccessStatus(*raw)) {
            delivered += piece.size();
            if (sink.chunk) {
                sink.chunk(piece);
            }
        } else if (errorBody.size() < maxErrorBody) {
            errorBody += piece.left(maxErrorBody - errorBody.size());
        }
    };
    QObject::connect(raw, &QNetworkReply::readyRead, &context, drain);
    QObject::connect(raw, &QNetworkReply::downloadProgress, &context,
                     [raw, &sink](qint64 received, qint64 total) {
                         if (sink.progress && isSuccessStatus(*raw)) {
                             sink.progress(received, total);
                         }
                     });
    if (sink.cancel) {
        QPointer<QNetworkReply> guarded = raw;
        QObject::connect(sink.cancel, &CancelToken::cancelled, &context, [guarded] {
            // As with the watchdog: aborting resumes the awaiting coroutine at once, so abort
            // from a fresh event-loop turn.
            QTimer::singleShot(0, guarded, [guarded] {
                if (guarded) {
                    guarded->abort();
                }
            });
        });
    }

    co_await raw;
    drain();

    HttpResponse response = answerOf(*raw, watchdog, limits);
    if (!isSuccessStatus(*raw)) {
        response.body = errorBody;
    } else if (const qint64 announced = announcedLength(*raw); announced >= 0 && delivered != announced) {
        // A connection closed mid-body is not always reported as an error by the network
        // stack; a short file must never pass for a finished download.
        throw HttpError::noAnswer(HttpError::Kind::connection,
                                  QStringLiteral("The download ended after %1 of %2 bytes")
                                      .arg(delivered)
                                      .arg(announced));
    }
    co_return response;
}

}  // namespace savdix
