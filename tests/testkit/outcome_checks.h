#pragma once

#include "core/common/outcome.h"

#include <exception>

namespace savdix::testkit {

// Whether the outcome is an error caused by an exception of type E.
template <typename E, typename T>
bool failedWith(const Outcome<T>& outcome) {
    if (outcome.ok() || !outcome.failure().isError() || !outcome.failure().cause) {
        return false;
    }
    try {
        std::rethrow_exception(outcome.failure().cause);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace savdix::testkit
