#pragma once

#include "clock.h"

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace savdix::backoffice {

// Slows down guessing: after `limit` failed attempts for one key within `window`, further
// attempts are refused until the oldest failure leaves the window.
class LoginThrottle {
public:
    LoginThrottle(Clock clock, int limit, std::chrono::seconds window);

    bool isBlocked(const std::string& key);
    void recordFailure(const std::string& key);
    void reset(const std::string& key);

private:
    void forgetOld(std::deque<std::chrono::system_clock::time_point>& failures);

    std::mutex mutex_;
    Clock clock_;
    int limit_;
    std::chrono::seconds window_;
    std::map<std::string, std::deque<std::chrono::system_clock::time_point>> failures_;
};

}  // namespace savdix::backoffice
