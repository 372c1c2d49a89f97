#include "core/common/serial_worker.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#ifdef __linux__
#include <pthread.h>
#endif

namespace savdix {

namespace detail {

QObject* resumerForCurrentThread() {
    // One per thread, alive as long as the thread: a coroutine that waits on a worker must be
    // resumed on the thread that suspended it, which only a QObject of that thread guarantees.
    thread_local QObject* resumer = [] {
        auto* object = new QObject;
        QObject::connect(QThread::currentThread(), &QThread::finished, object,
                         &QObject::deleteLater);
        return object;
    }();
    return resumer;
}

void resumeOn(QObject* resumer, std::coroutine_handle<> handle) {
    QMetaObject::invokeMethod(resumer, [handle] { handle.resume(); }, Qt::QueuedConnection);
}

}  // namespace detail

SerialWorker::SerialWorker(std::string name) : thread_([this] { loop(); }) {
#ifdef __linux__
    pthread_setname_np(thread_.native_handle(), name.substr(0, 15).c_str());
#else
    (void)name;
#endif
}

SerialWorker::~SerialWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SerialWorker::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void SerialWorker::loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;  // stopping and nothing left to do
            }
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job();
    }
}

}  // namespace savdix
