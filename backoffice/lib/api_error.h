#pragma once

#include <stdexcept>
#include <string>

namespace savdix::backoffice {

// Thrown by route code for an answer other than success; the router turns it into
// a JSON body {"message": ...} with the given status and nothing of the request is kept.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, const std::string& message)
        : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

}  // namespace savdix::backoffice
