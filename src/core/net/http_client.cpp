#include "core/net/http_client.h"

#include "core/common/errors.h"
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
    Json parsed = Json::parse(body.cbegin(), body.cend(), nullptr, false);
    if (parsed.is_discarded()) {
        return std::nullopt;
    }
    return parsed;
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
    if (auto parsed = parseJson(response.body)) {
        return *std::move(parsed);
    }
    // The body itself stays out of the message: it might hold a token.
    throw FormatError("The server's answer is not valid JSON (HTTP " +
                      std::to_string(response.status) + ")");
}

HttpError statusError(const HttpResponse& response) {
    return HttpError::fromStatus(response.status, errorBody(response.body),
                                 QString::fromUtf8(response.reason));
}

}  // namespace

HttpClient::HttpClient(SecureStore& store, BaseUrlSource baseUrl, const HttpTransport& transport)
    : store_(store), baseUrl_(std::move(baseUrl)), transport_(transport) {}

QCoro::Task<nlohmann::ordered_json> HttpClient::get(QString path, Query query) {
    // A named call, not a braced temporary: GCC 12 destroys braced aggregates passed straight
    // into a coroutine twice.
    Call call{"GET", std::move(path), std::move(query), {}, false};
    co_return co_await send(std::move(call));
}

QCoro::Task<nlohmann::ordered_json> HttpClient::post(QString path, nlohmann::ordered_json body) {
    Call call{"POST", std::move(path), {}, QByteArray::fromStdString(body.dump()), true};
    co_return co_await send(std::move(call));
}

QCoro::Task<nlohmann::ordered_json> HttpClient::send(Call call) {
    const Attempt first = co_await attempt(call);
    if (isSuccess(first.response.status)) {
        co_return successBody(first.response);
    }
    HttpError firstError = statusError(first.response);
    // Only our own server's 401 means our token expired; renewing for a stranger's 401 would
    // only hand it the fresh token.
    if (first.response.status == 401 && first.ownOrigin && co_await renewAccessToken()) {
        std::optional<Json> repeated;
        try {
            const Attempt again = co_await attempt(call);
            if (isSuccess(again.response.status)) {
                repeated = successBody(again.response);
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
        const HttpResponse response = co_await transport_.send(std::move(request));
        if (!isSuccess(response.status)) {
            co_return false;
        }
        const auto answer = parseJson(response.body);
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
