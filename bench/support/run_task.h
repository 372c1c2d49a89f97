#pragma once

#include "testkit/await.h"

#include <chrono>

namespace savdix::bench {

// Runs the event loop until the task is finished, so a benchmark can time a call that resumes
// on this thread after a worker or the network answered. Rethrows the task's failure. No time
// limit: its timer would be part of every measured call.
template <typename T>
T runTask(QCoro::Task<T> task) {
    return testkit::await(std::move(task), std::chrono::milliseconds::zero());
}

}  // namespace savdix::bench
