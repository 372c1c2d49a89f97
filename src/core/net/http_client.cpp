#include "core/net/http_client.h"

#include "core/common/bounded_json.h"
#include "core/common/errors.h"
#include "core/common/serial_worker.h"
#include "core/net/http_error.h"
#include "core/net/secure_store.h"

#include <QUrl>

#include <optional>

namespace savdix {

namespace {

using Json = nlohmann::ordered_json;

const QString accessTokenKey = QStringLiteral("access_token");
const QString refreshTokenKey = QStringLiteral("refresh_token");
const QString deviceIdKey = QStringLiteral("device_id");

bool isSuccess(int status) { return status >= 200 && status <= 299; }

int effectivePort(const QUrl& url) {
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443
                                                                                              : 80);
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.isValid() && b.isValid() &&
           a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           effectivePort(a) == effectivePort(b);
}

QUrl resolve(const QString& base, const QString& path, const HttpClient::Query& query) {
    const QUrl absolute(path, QUrl::StrictMode);
    QUrl url;
    const QString scheme = absolute.scheme().toLower();
    if (absolute.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
        url = absolute;
    } else {
        QString joined = base;
        while (joined.endsWith(QLatin1Char('/'))) {
            joined.chop(1);
        }
        if (!path.isEmpty()) {
            joined += path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
        }
        url = QUrl(joined);
    }
    if (!query.isEmpty()) {
        // Every reserved character of a key or value is escaped, "+" and "&" included, so a
        // value arrives exactly as given.
        QByteArray encoded = url.query(QUrl::FullyEncoded).toLatin1();
        for (const auto& [key, value] : query) {
            if (!encoded.isEmpty()) {
                encoded += '&';
            }
            encoded += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        }
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    }
    return url;
}

// A header value that could end the header line early is not sent at all.
bool safeHeaderValue(const QString& value) {
    return !value.isEmpty() && !value.contains(QLatin1Char('\r')) &&
           !value.contains(QLatin1Char('\n'));
}

std::optional<Json> parseJson(const QByteArray& body) {
    try {
        return parseBoundedJson(std::string_view(body.constData(), body.size()), "the answer");
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

// The body of an error answer as callers read it: JSON when it is JSON, otherwise its text.
Json errorBody(const QByteArray& body) {
    if (body.trimmed().isEmpty()) {
        return nullptr;
    }
    if (auto parsed = parseJson(body)) {
        return *std::move(parsed);
    }
    // Through QString so that bytes that are not UTF-8 cannot make a JSON string invalid.
    return QString::fromUtf8(body).toStdString();
}

Json successBody(const HttpResponse& response) {
    if (response.body.trimmed().isEmpty()) {
        return nullptr;
    }
    // The body itself stays out of the message: it might hold a token.
    const std::string what = "The server's answer (HTTP " + std::to_string(response.status) + ")";
    return parseBoundedJson(std::string_view(response.body.constData(), response.body.size()),
                            what.c_str());
}

HttpError statusError(const HttpResponse& response) {
    return HttpError::fromStatus(response.status, errorBody(response.body),
                                 QString::fromUtf8(response.reason));
}

// What an answer says, decoded on the worker: a catalog page or a push result takes
// milliseconds to parse, which a till's UI thread must not spend. A failure comes back as the
// error that the caller throws.
struct Decoded {
    Json body;
    std::optional<HttpError> error;
};

QCoro::Task<Decoded> decodeOn(SerialWorker& worker, HttpResponse response) {
    return worker.run([response = std::move(response)]() -> Decoded {
        if (isSuccess(response.status)) {
            return Decoded{successBody(response), std::nullopt};
        }
        return Decoded{nullptr, statusError(response)};
    });
}

QCoro::Task<QByteArray> encodeOn(SerialWorker& worker, Json body) {
    return worker.run([body = std::move(body)] { return QByteArray::fromStdString(body.dump()); });
}

}  // namespace

HttpClient::HttpClient(SecureStore& store, BaseUrlSource baseUrl, const HttpTransport& transport)
    : store_(store),
      baseUrl_(std::move(baseUrl)),
      transport_(transport),
      decoder_(std::make_unique<SerialWorker>("savdix-json")) {}

HttpClient::~HttpClient() = default;

QCoro::Task<nlohmann::ordered_json> HttpClient::get(QString path, Query query) {
    // A named call, not a braced temporary: GCC 12 destroys braced aggregates passed straight
    // into a coroutine twice.
    Call call{"GET", std::move(path), std::move(query), {}, false};
    co_return co_await send(std::move(call));
}

QCoro::Task<nlohmann::ordered_json> HttpClient::post(QString path, nlohmann::ordered_json body) {
    QByteArray encoded = co_await encodeOn(*decoder_, std::move(body));
    Call call{"POST", std::move(path), {}, std::move(encoded), true};
    co_return co_await send(std::move(call));
}

QCoro::Task<nlohmann::ordered_json> HttpClient::send(Call call) {
    Attempt first = co_await attempt(call);
    const int firstStatus = first.response.status;
    Decoded decoded = co_await decodeOn(*decoder_, std::move(first.response));
    if (!decoded.error) {
        co_return std::move(decoded.body);
    }
    HttpError firstError = *std::move(decoded.error);
    // Only our own server's 401 means our token expired; renewing for a stranger's 401 would
    // only hand it the fresh token.
    if (firstStatus == 401 && first.ownOrigin && co_await renewAccessToken()) {
        std::optional<Json> repeated;
        try {
            Attempt again = co_await attempt(call);
            if (isSuccess(again.response.status)) {
                Decoded answer = co_await decodeOn(*decoder_, std::move(again.response));
                repeated = std::move(answer.body);
            }
        } catch (const std::exception&) {
            // The repetition's own failure is not the caller's concern: the first error is.
        }
        if (repeated) {
            co_return *std::move(repeated);
        }
    }
    throw firstError;
}

QCoro::Task<HttpClient::Prepared> HttpClient::prepare(const Call& call) {
    const QString base = co_await baseUrl_();
    const QUrl url = resolve(base, call.path, call.query);
    const bool ownOrigin = sameOrigin(url, QUrl(base));

    Prepared prepared;
    HttpRequest& request = prepared.request;
    request.method = call.method;
    request.url = url;
    request.headers.emplace_back("Accept", "application/json");
    request.headers.emplace_back("User-Agent", userAgent);
    if (call.hasBody) {
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = call.body;
    }
    if (ownOrigin) {
        const auto token = co_await store_.read(accessTokenKey);
        const auto deviceId = co_await store_.read(deviceIdKey);
        if (token && safeHeaderValue(*token)) {
            request.headers.emplace_back("Authorization", "Bearer " + token->toUtf8());
        }
        if (deviceId && safeHeaderValue(*deviceId)) {
            request.headers.emplace_back("X-Device-Id", deviceId->toUtf8());
        }
    }
    request.sameOriginRedirectsOnly = ownOrigin;
    prepared.ownOrigin = ownOrigin;
    co_return prepared;
}

QCoro::Task<HttpClient::Attempt> HttpClient::attempt(const Call& call) {
    Prepared prepared = co_await prepare(call);
    Attempt result;
    result.ownOrigin = prepared.ownOrigin;
    result.response = co_await transport_.send(std::move(prepared.request));
    co_return result;
}

QCoro::Task<HttpClient::Attempt> HttpClient::downloadAttempt(const Call& call,
                                                             const HttpDownloadSink& sink) {
    Prepared prepared = co_await prepare(call);
    Attempt result;
    result.ownOrigin = prepared.ownOrigin;
    result.response = co_await transport_.download(std::move(prepared.request), sink);
    co_return result;
}

QCoro::Task<void> HttpClient::download(QString path, HttpDownloadSink sink) {
    Call call{"GET", std::move(path), {}, {}, false};
    const Attempt first = co_await downloadAttempt(call, sink);
    if (isSuccess(first.response.status)) {
        co_return;
    }
    HttpError firstError = statusError(first.response);
    // A refused answer sent nothing to the sink, so the renewed call starts from the beginning.
    if (first.response.status == 401 && first.ownOrigin && co_await renewAccessToken()) {
        const Attempt again = co_await downloadAttempt(call, sink);
        if (isSuccess(again.response.status)) {
            co_return;
        }
    }
    throw firstError;
}

QCoro::Task<bool> HttpClient::renewAccessToken() {
    try {
        const auto refreshToken = co_await store_.read(refreshTokenKey);
        if (!refreshToken || refreshToken->isEmpty()) {
            co_return false;
        }
        // A bare request: no default headers and no credentials besides the refresh token.
        HttpRequest request;
        request.method = "POST";
        request.url = resolve(co_await baseUrl_(), QStringLiteral("/auth/refresh"), {});
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = QByteArray::fromStdString(
            Json{{"refresh_token", refreshToken->toStdString()}}.dump());
        HttpResponse response = co_await transport_.send(std::move(request));
        if (!isSuccess(response.status)) {
            co_return false;
        }
        const Decoded decoded = co_await decodeOn(*decoder_, std::move(response));
        const std::optional<Json> answer = decoded.body;
        if (!answer || !answer->is_object()) {
            co_return false;
        }
        const auto token = answer->find("access_token");
        if (token == answer->end() || token->is_null() ||
            (token->is_string() && token->get<std::string>().empty())) {
            co_await store_.remove(accessTokenKey);
            co_return true;
        }
        if (!token->is_string()) {
            co_return false;
        }
        co_await store_.write(accessTokenKey, QString::fromStdString(token->get<std::string>()));
        co_return true;
    } catch (const std::exception&) {
        // Nothing is deleted when renewal fails; the caller simply keeps its first 401.
        co_return false;
    }
}

}  // namespace savdix
