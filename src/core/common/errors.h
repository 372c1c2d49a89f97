#pragma once

#include <stdexcept>
#include <string>

namespace savdix {

// A failure of the local database (SQLite). Repositories let it through; controllers
// turn it into the error text of their state.
class DbError : public std::runtime_error {
public:
    explicit DbError(const std::string& message, int code = 0, int extendedCode = 0)
        : std::runtime_error(message), code_(code), extendedCode_(extendedCode) {}

    // SQLite's primary and extended result codes (0 when the failure did not come from SQLite).
    int code() const noexcept { return code_; }
    int extendedCode() const noexcept { return extendedCode_; }

private:
    int code_;
    int extendedCode_;
};

// A server answer or a stored document that does not have the shape we rely on.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace savdix
