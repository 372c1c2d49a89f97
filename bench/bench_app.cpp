// Benchmarks that await coroutines need a Qt application object; bench_main of each program
// creates it through this helper.
#include "bench_app.h"

#include <QCoreApplication>

namespace savdix::bench {

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "savdix-bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

}  // namespace savdix::bench
