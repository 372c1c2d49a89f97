#pragma once

// Benchmarks that show real screens need a QApplication; they draw on the offscreen platform so
// that they run the same with or without a display.

#include <QApplication>

namespace savdix::bench {

inline QApplication& offscreenApplication() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "savdix-bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

}  // namespace savdix::bench
