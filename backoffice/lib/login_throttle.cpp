/*
 * Keeps each key's failures in a time-ordered queue, pruned against the injected clock on every
 * check and new failure, all under one mutex.
 */
#include "login_throttle.h"

namespace savdix::backoffice {

LoginThrottle::LoginThrottle(Clock clock, int limit, std::chrono::seconds window)
    : clock_(std::move(clock)), limit_(limit), window_(window) {}

void LoginThrottle::forgetOld(std::deque<std::chrono::system_clock::time_point>& failures) {
    const auto oldest = clock_() - window_;
    // A failure exactly one window old no longer counts: with 60 s, one at t=0 is gone at t=60.
    while (!failures.empty() && failures.front() <= oldest) {
        failures.pop_front();
    }
}

bool LoginThrottle::isBlocked(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto it = failures_.find(key);
    if (it == failures_.end()) {
        return false;
    }
    forgetOld(it->second);
    // Blocked once the count reaches the limit; checking records nothing.
    return static_cast<int>(it->second.size()) >= limit_;
}

void LoginThrottle::recordFailure(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto& failures = failures_[key];
    forgetOld(failures);
    failures.push_back(clock_());
}

void LoginThrottle::reset(const std::string& key) {
    std::lock_guard lock(mutex_);
    failures_.erase(key);
}

}  // namespace savdix::backoffice
