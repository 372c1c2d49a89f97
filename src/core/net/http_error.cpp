/*
 * Builds HttpError values; the message becomes both the runtime_error text and the stored QString.
 */
#include "core/net/http_error.h"

namespace savdix {

HttpError::HttpError(Kind kind, int status, nlohmann::ordered_json body, QString message)
    : std::runtime_error(message.toStdString()),
      kind_(kind),
      status_(status),
      body_(std::move(body)),
      message_(std::move(message)) {}

HttpError HttpError::fromStatus(int status, nlohmann::ordered_json body, const QString& reason) {
    QString message = QStringLiteral("HTTP %1").arg(status);
    // A blank reason is dropped: status 404 with reason " Not Found " gives "HTTP 404 Not Found",
    // and with an empty reason just "HTTP 404".
    if (!reason.trimmed().isEmpty()) {
        message += QLatin1Char(' ') + reason.trimmed();
    }
    return HttpError(Kind::status, status, std::move(body), message);
}

HttpError HttpError::noAnswer(Kind kind, QString message) {
    return HttpError(kind, 0, nullptr, std::move(message));
}

}  // namespace savdix
