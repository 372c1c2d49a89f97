/*
 * Turns exceptions into Failure values. `Failure::of` rethrows the pointer to read its message.
 * `attempt` awaits a task and reports anything it throws as a failed outcome.
 */
#include "core/common/outcome.h"

#include <stdexcept>

namespace savdix {

Failure Failure::of(const std::exception_ptr& cause) {
    try {
        // Rethrowing is the only way to reach what(); exceptions not derived from std::exception
        // get the fixed text.
        std::rethrow_exception(cause);
    } catch (const std::exception& e) {
        return error(QString::fromUtf8(e.what()), cause);
    } catch (...) {
        return error(QStringLiteral("Unknown error"), cause);
    }
}

QCoro::Task<Outcome<void>> attempt(QCoro::Task<void> task) {
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_return Outcome<void>::failed(Failure::of(failure));
    }
    co_return Outcome<void>::success();
}

}  // namespace savdix
