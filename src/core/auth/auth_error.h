#pragma once

#include <QString>

#include <stdexcept>

namespace savdix {

// A sign-in check that failed for a reason the cashier can act on (no branch, no terminal,
// unknown company). Its text form, shown on the login screen, is "Exception: " + the message.
class AuthCheckError : public std::runtime_error {
public:
    explicit AuthCheckError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}

    const QString& message() const noexcept { return message_; }
    QString textForm() const { return QStringLiteral("Exception: ") + message_; }

private:
    QString message_;
};

}  // namespace savdix
