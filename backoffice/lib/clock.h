#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace savdix::backoffice {

// Every time stamp and token expiry is read through this, so tests can move time.
using Clock = std::function<std::chrono::system_clock::time_point()>;

inline Clock systemClock() {
    return [] { return std::chrono::system_clock::now(); };
}

// UTC ISO-8601 with milliseconds and "Z", the form the tills use as well.
std::string isoUtc(std::chrono::system_clock::time_point t);

}  // namespace savdix::backoffice
