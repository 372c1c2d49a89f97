#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <utility>

namespace savdix::backoffice {

// What a route does wrong on purpose: waits, fails with a status, drops the connection
// without any answer, answers 200 with a body that is not JSON, or does the work and answers
// for only the first half of a list of "results" (a push's answer cut short). Rates are 0..1.
struct FaultRule {
    std::chrono::milliseconds delay{0};
    double failRate = 0.0;
    int failStatus = 500;
    double dropRate = 0.0;
    double malformedRate = 0.0;
    double partialRate = 0.0;
};

enum class FaultAction { None, Fail, Drop, Malformed, Partial };

struct FaultDecision {
    std::chrono::milliseconds delay{0};
    FaultAction action = FaultAction::None;
    int status = 0;
};

// Rules are keyed by the route as written in the route table without "/api/v1"
// ("/sync/push", "/shifts/{id}/close", "/storage/{path}") or "*" for every route;
// a route's own rule wins over "*".
class FaultInjector {
public:
    explicit FaultInjector(unsigned seed = std::random_device{}());

    void set(const std::string& route, const FaultRule& rule);
    void clear(const std::string& route);
    void clearAll();
    FaultDecision decide(const std::string& route);

private:
    std::mutex mutex_;
    std::map<std::string, FaultRule> rules_;
    std::mt19937 random_;
};

// Parses "ROUTE:delay=MS,fail=RATE,status=CODE,drop=RATE,malformed=RATE,partial=RATE" (any subset of
// the keys). Throws std::invalid_argument with a readable text.
std::pair<std::string, FaultRule> parseFaultOption(const std::string& text);

}  // namespace savdix::backoffice
