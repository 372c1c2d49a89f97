#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>



#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace savdix::testkit {

// Thrown when an awaited task does not finish within its time limit.
class AwaitTimeout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
template <typename T>
struct AwaitState {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};

template <typename T>
QCoro::Task<void> complete(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->result.emplace(true);
        } else {
            state->result.emplace(co_await std::move(task));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop) {
        state->loop->quit();
    }
}
}  // namespace detail

// Runs an event loop until the task finishes and returns its result (or rethrows its
// failure). Gives up with AwaitTimeout after `limit`, so a hung test fails instead of hanging;
// a zero limit waits for as long as it takes (benchmarks, where a timer would be measured too).
template <typename T>
T await(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto state = std::make_shared<detail::AwaitState<T>>();
    auto runner = detail::complete<T>(std::move(task), state);
    if (!state->done) {
        QEventLoop loop;
        state->loop = &loop;
        if (limit > std::chrono::milliseconds::zero()) {
            QTimer::singleShot(limit, &loop, [&loop] { loop.quit(); });
        }
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->done) {
        throw AwaitTimeout("the awaited task did not finish in time");
    }
    if (state->error) {
        std::rethrow_exception(state->error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*state->result);
    }
}

// Spins the event loop until the condition holds or the limit passes; returns the condition.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    QEventLoop loop;
    QTimer poll;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition()) {
            loop.quit();
        }
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (condition()) {
        return true;
    }
    poll.start(1);
    deadline.start(limit);
    loop.exec();
    return condition();
}

// Lets posted events, zero timers and quick loopback answers run.
inline void settle(int rounds = 5) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

}  // namespace savdix::testkit
