#pragma once

#include <QElapsedTimer>

#include <functional>

class QWidget;

namespace savdix {

// Calls `done` once, right after the first frame in which a widget that `counts` accepts was
// painted: the frame's painting and its hand-over to the window system are finished by then.
// For start-up measurements; nothing is watched until this is called, and the watch ends with
// the call.
void afterFirstPaint(std::function<bool(QWidget* painted)> counts, std::function<void()> done);

// When the variable SAVDIX_REPORT_FIRST_FRAME is set, writes "savdix-first-frame <ms>" to
// stderr after the first frame of `window`, <ms> being the time since `since` was started
// (at the top of main). Start-up benchmarks read it; without the variable it does nothing.
void reportFirstFrameIfAsked(QWidget* window, QElapsedTimer since);

}  // namespace savdix
