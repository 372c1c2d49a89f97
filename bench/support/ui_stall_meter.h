#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace savdix::bench {

// A 1 ms heartbeat on the thread that owns it (the UI thread of a benchmark): the longest gap
// between two ticks is the longest time that thread could not have answered a key press or
// painted a frame.
class UiStallMeter {
public:
    // `onGap` hears every gap in milliseconds, for benchmarks that report more than the longest.
    explicit UiStallMeter(std::function<void(double)> onGap = {}) : onGap_(std::move(onGap)) {
        heartbeat_.setTimerType(Qt::PreciseTimer);
        heartbeat_.setInterval(1);
        QObject::connect(&heartbeat_, &QTimer::timeout, [this] {
            const double gap = static_cast<double>(sinceTick_.nsecsElapsed()) / 1e6;
            longestMs_ = std::max(longestMs_, gap);
            if (onGap_) {
                onGap_(gap);
            }
            sinceTick_.restart();
        });
    }

    UiStallMeter(const UiStallMeter&) = delete;
    UiStallMeter& operator=(const UiStallMeter&) = delete;

    void start() {
        longestMs_ = 0;
        heartbeat_.start();
        sinceTick_.start();
    }
    void stop() { heartbeat_.stop(); }
    double longestMs() const { return longestMs_; }

private:
    std::function<void(double)> onGap_;
    QTimer heartbeat_;
    QElapsedTimer sinceTick_;
    double longestMs_ = 0;
};

}  // namespace savdix::bench
