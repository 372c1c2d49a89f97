#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>

namespace savdix {

namespace detail {
// A QObject living in the calling thread; queued calls to it resume coroutines there.
QObject* resumerForCurrentThread();
void resumeOn(QObject* resumer, std::coroutine_handle<> handle);
}  // namespace detail

// One background thread that executes jobs one at a time, in the order they were queued.
// `run` hands a job over and resumes the awaiting coroutine on the caller's thread with the
// job's result, or rethrows what the job threw.
class SerialWorker {
public:
    explicit SerialWorker(std::string name);
    ~SerialWorker();  // runs what is still queued, then stops

    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void post(std::function<void()> job);

    template <typename Fn>
    auto run(Fn fn) -> QCoro::Task<std::invoke_result_t<Fn&>>;

    bool isWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    template <typename R>
    class Awaiter;

    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

template <typename R>
class SerialWorker::Awaiter {
public:
    Awaiter(SerialWorker* worker, std::function<R()> job) : worker_(worker), job_(std::move(job)) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle) {
        QObject* resumer = detail::resumerForCurrentThread();
        worker_->post([this, handle, resumer] {
            try {
                if constexpr (std::is_void_v<R>) {
                    job_();
                } else {
                    result_.emplace(job_());
                }
            } catch (...) {
                error_ = std::current_exception();
            }
            detail::resumeOn(resumer, handle);
        });
    }

    R await_resume() {
        if (error_) {
            std::rethrow_exception(error_);
        }
        if constexpr (!std::is_void_v<R>) {
            return std::move(*result_);
        }
    }

private:
    using Stored = std::conditional_t<std::is_void_v<R>, bool, R>;

    SerialWorker* worker_;
    std::function<R()> job_;
    std::optional<Stored> result_;
    std::exception_ptr error_;
};

template <typename Fn>
auto SerialWorker::run(Fn fn) -> QCoro::Task<std::invoke_result_t<Fn&>> {
    using R = std::invoke_result_t<Fn&>;
    // Named, not a temporary: GCC 12 may destroy temporaries of a co_await expression twice.
    Awaiter<R> awaiter(this, std::function<R()>(std::move(fn)));
    if constexpr (std::is_void_v<R>) {
        co_await awaiter;
    } else {
        co_return co_await awaiter;
    }
}

}  // namespace savdix
