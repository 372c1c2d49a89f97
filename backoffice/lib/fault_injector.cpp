/*
 * Holds per-route fault rules behind one mutex and turns them into a decision per request. A
 * seeded Mersenne Twister means a fixed seed replays the same faults. `set`, `clear` and
 * `clearAll` edit the rule map, while `decide` reads it and draws from the shared generator, all
 * under the lock. `parseFaultOption` turns one text into a route and a rule ready for `set`.
 */
#include "fault_injector.h"

#include <sstream>
#include <stdexcept>

namespace savdix::backoffice {

FaultInjector::FaultInjector(unsigned seed) : random_(seed) {}

void FaultInjector::set(const std::string& route, const FaultRule& rule) {
    std::lock_guard lock(mutex_);
    rules_[route] = rule;
}

void FaultInjector::clear(const std::string& route) {
    std::lock_guard lock(mutex_);
    rules_.erase(route);
}

void FaultInjector::clearAll() {
    std::lock_guard lock(mutex_);
    rules_.clear();
}

FaultDecision FaultInjector::decide(const std::string& route) {
    std::lock_guard lock(mutex_);
    auto it = rules_.find(route);
    if (it == rules_.end()) {
        // A route without its own rule falls back to "*"; with neither, the default decision means
        // no delay and no fault.
        it = rules_.find("*");
    }
    if (it == rules_.end()) {
        return {};
    }
    const FaultRule& rule = it->second;
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    FaultDecision decision;
    // The delay applies whatever action is chosen, including none.
    decision.delay = rule.delay;
    // A later draw happens only when the earlier checks missed, so later rates are conditional:
    // with drop=0.5 and fail=0.5, half the requests drop and a quarter fail.
    if (rule.dropRate > 0 && draw(random_) < rule.dropRate) {
        decision.action = FaultAction::Drop;
    } else if (rule.failRate > 0 && draw(random_) < rule.failRate) {
        decision.action = FaultAction::Fail;
        // Only a failure carries a status; every other decision keeps 0.
        decision.status = rule.failStatus;
    } else if (rule.malformedRate > 0 && draw(random_) < rule.malformedRate) {
        decision.action = FaultAction::Malformed;
    } else if (rule.partialRate > 0 && draw(random_) < rule.partialRate) {
        decision.action = FaultAction::Partial;
    }
    return decision;
}

namespace {

double parseRate(const std::string& key, const std::string& value) {
    std::size_t used = 0;
    // Starting below zero rejects an empty value: stod throws, used stays 0, which equals the size
    // 0, and -1 then fails the range check.
    double rate = -1;
    try {
        rate = std::stod(value, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // Every character must be consumed, so "0.5x" (3 of 4 read) is refused.
    if (used != value.size() || rate < 0.0 || rate > 1.0) {
        throw std::invalid_argument(key + " must be a rate from 0 to 1, not \"" + value + "\"");
    }
    return rate;
}

int parseWhole(const std::string& key, const std::string& value, int min, int max) {
    std::size_t used = 0;
    // As with rates, min - 1 makes an empty value fail the range check.
    int number = min - 1;
    try {
        number = std::stoi(value, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != value.size() || number < min || number > max) {
        throw std::invalid_argument(key + " must be a whole number from " + std::to_string(min) +
                                    " to " + std::to_string(max) + ", not \"" + value + "\"");
    }
    return number;
}

}  // namespace

std::pair<std::string, FaultRule> parseFaultOption(const std::string& text) {
    const auto colon = text.find(':');
    // A missing colon or an empty route is refused; everything after the first colon is settings.
    if (colon == std::string::npos || colon == 0) {
        throw std::invalid_argument("a fault is written ROUTE:key=value,... (got \"" + text +
                                    "\")");
    }
    std::string route = text.substr(0, colon);
    FaultRule rule;
    std::stringstream parts(text.substr(colon + 1));
    std::string part;
    // A repeated key keeps its last value, an empty part between two commas has no '=' and is
    // refused, and no settings at all leaves the defaults.
    while (std::getline(parts, part, ',')) {
        const auto eq = part.find('=');
        if (eq == std::string::npos) {
            throw std::invalid_argument("fault setting \"" + part + "\" has no '='");
        }
        const std::string key = part.substr(0, eq);
        const std::string value = part.substr(eq + 1);
        if (key == "delay") {
            rule.delay = std::chrono::milliseconds(parseWhole(key, value, 0, 600000));
        } else if (key == "fail") {
            rule.failRate = parseRate(key, value);
        } else if (key == "status") {
            rule.failStatus = parseWhole(key, value, 400, 599);
        } else if (key == "drop") {
            rule.dropRate = parseRate(key, value);
        } else if (key == "malformed") {
            rule.malformedRate = parseRate(key, value);
        } else if (key == "partial") {
            rule.partialRate = parseRate(key, value);
        } else {
            throw std::invalid_argument("unknown fault setting \"" + key +
                                        "\" (delay, fail, status, drop, malformed, partial)");
        }
    }
    return {route, rule};
}

}  // namespace savdix::backoffice
