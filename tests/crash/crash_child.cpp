// The till that gets killed: opens the file the way the till does, then sells, refunds, adds
// customers and takes repayments as fast as it can, printing one line for each call that
// returned. It never stops by itself; crash_kill_test ends it with SIGKILL.
//
//   crash_child --db FILE --seed N [--small-log]
//
// --small-log keeps the write-ahead log a few dozen pages long, so that its checkpoints run
// all the time and a kill often lands inside one; without it the log grows to thousands of
// pages before the background checkpoint starts.
#include "crash/workload.h"
#include "testkit/await.h"

#include <QCoreApplication>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

void say(const std::string& line) {
    // One write per line, straight to the pipe: a line is out before the next call starts.
    const std::string text = line + "\n";
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + written, text.size() - written);
        if (n <= 0) {
            std::_Exit(3);  // the harness went away
        }
        written += static_cast<std::size_t>(n);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString path;
    std::uint64_t seed = 1;
    savdix::WalLimits limits;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--db" && i + 1 < argc) {
            path = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--small-log") {
            limits = savdix::crash::shortLogLimits();
        } else {
            std::fprintf(stderr, "usage: crash_child --db FILE --seed N [--small-log]\n");
            return 64;
        }
    }
    if (path.isEmpty()) {
        std::fprintf(stderr, "crash_child: --db is required\n");
        return 64;
    }

    try {
        auto db = std::make_shared<savdix::AppDatabase>(path, limits);
        savdix::crash::Workload workload(db, seed, [](const savdix::crash::Ack& ack) {
            say(savdix::crash::formatAck(ack));
        });
        savdix::testkit::await(db->open(), std::chrono::milliseconds::zero());
        say("ready");
        savdix::testkit::await(workload.seedCatalog(), std::chrono::milliseconds::zero());
        int checkpoints = 0;
        for (;;) {
            savdix::testkit::await(workload.step(), std::chrono::milliseconds::zero());
            if (db->backgroundCheckpoints() != checkpoints) {
                checkpoints = db->backgroundCheckpoints();
                say("checkpoints " + std::to_string(checkpoints));
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "crash_child: %s\n", e.what());
        return 2;
    }
}
