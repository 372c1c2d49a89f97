#pragma once

#include "core/net/http_transport.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace savdix {

class SecureStore;
class SerialWorker;

// The one door through which every server call goes. A path is taken relative to the base URL
// of the moment (an absolute http(s) URL is used as it is). Every request carries the JSON
// "Accept" and the program's "User-Agent"; the bearer token and the device id go only to the
// origin of the base URL, so an address named by the server (an installer, a picture) never
// receives them. A 401 from that origin renews the access token once through a bare request
// and repeats the call once; every other failure reaches the caller as it came.
//
// Results: the decoded JSON of a 2xx answer (null when the body is empty). Failures: HttpError
// (status or no answer), FormatError (a 2xx whose body is not JSON or nests deeper than
// `maxJsonDepth`), SecureStoreError. Bodies are encoded and decoded on a worker thread of the
// client, never on the caller's.
class HttpClient {
public:
    using Query = QList<QPair<QString, QString>>;
    using BaseUrlSource = std::function<QCoro::Task<QString>()>;

    HttpClient(SecureStore& store, BaseUrlSource baseUrl, const HttpTransport& transport);
    ~HttpClient();

    QCoro::Task<nlohmann::ordered_json> get(QString path, Query query = {});
    QCoro::Task<nlohmann::ordered_json> post(QString path,
                                             nlohmann::ordered_json body = nlohmann::ordered_json::object());
    // GET of a file: the 2xx body goes to the sink as it arrives, with the same headers and
    // credential rules as every other call (an address of another origin gets no token).
    // Failures: HttpError for a status outside 2xx (after one token renewal on our own 401) or
    // for no complete answer, a cancelled call included.
    QCoro::Task<void> download(QString path, HttpDownloadSink sink);

    static constexpr const char* userAgent = "Mozilla/5.0 SavdixCashier/1.0";

private:
    struct Call {
        QByteArray method;
        QString path;
        Query query;
        QByteArray body;
        bool hasBody = false;
    };
    struct Attempt {
        HttpResponse response;
        bool ownOrigin = false;
    };

    struct Prepared {
        HttpRequest request;
        bool ownOrigin = false;
    };

    QCoro::Task<nlohmann::ordered_json> send(Call call);
    // Base URL, default headers and, for our own origin, the credentials.
    QCoro::Task<Prepared> prepare(const Call& call);
    // The request step of an ordinary call.
    QCoro::Task<Attempt> attempt(const Call& call);
    QCoro::Task<Attempt> downloadAttempt(const Call& call, const HttpDownloadSink& sink);
    // Token renewal: true when a new access token (or its removal) was stored.
    QCoro::Task<bool> renewAccessToken();

    SecureStore& store_;
    BaseUrlSource baseUrl_;
    const HttpTransport& transport_;
    std::unique_ptr<SerialWorker> decoder_;
};

}  // namespace savdix
