#pragma once

#include <functional>

class QWidget;

namespace savdix {

// A column `width` wide in the middle of `screen`, which scrolls when the window is too low for
// it; the screen paints its own background around it. Returns the column to lay out.
QWidget* addCentredColumn(QWidget* screen, int width);

// Runs `step` once, after the first frame of `screen` has been shown, unless the screen has
// been hidden (replaced) by then: the opening work of a screen never delays its first frame.
void afterFirstFrame(QWidget* screen, std::function<void()> step);

}  // namespace savdix
