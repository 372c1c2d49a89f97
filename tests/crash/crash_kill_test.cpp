// Kills the till again and again and checks its file after every kill.
//
//   crash_kill_test --child PATH [--kills N] [--seed S] [--dir DIR]
//
// Each round starts crash_child on the same file, lets it work for a random while (a few
// milliseconds, so that the kill lands while the file is being opened or its schema created,
// up to seconds, so that it lands in a large log or a checkpoint), kills it with SIGKILL and
// checks the file against everything the child acknowledged (file_checks.h). Every few dozen
// rounds the file is started anew. Stops at the first violation and keeps that file.
#include "crash/crash_records.h"
#include "crash/file_checks.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using savdix::crash::Ack;
using Clock = std::chrono::steady_clock;

struct Options {
    std::string child;
    int kills = 30;
    std::uint64_t seed = 1;
    QString dir;
};

struct Round {
    std::vector<Ack> acks;
    bool ready = false;
    int checkpoints = 0;
    std::string exit;  // how the child ended, when not by our kill
};

struct Figures {
    int kills = 0;
    int duringOpen = 0;
    int duringCreation = 0;
    int smallLog = 0;
    int largeLog = 0;  // the log past 8 MiB at the kill
    long long checkpoints = 0;
    long long ofKind[5] = {};
    double secondsChecking = 0;
};

void parseLines(std::string& buffer, Round& round) {
    std::size_t start = 0;
    for (std::size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = buffer.substr(start, end - start);
        if (line == "ready") {
            round.ready = true;
        } else if (line.rfind("checkpoints ", 0) == 0) {
            round.checkpoints = std::atoi(line.c_str() + 12);
        } else if (const auto ack = savdix::crash::parseAck(line)) {
            round.acks.push_back(*ack);
        }
    }
    buffer.erase(0, start);  // a line cut short by the kill is never acknowledged
}

// Starts the child, reads its lines until `delay` has passed, kills it and reads the rest.
Round runChild(const Options& options, const std::string& file, std::uint64_t seed, bool smallLog,
               std::chrono::milliseconds delay) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    const std::string seedText = std::to_string(seed);
    std::vector<const char*> argv = {options.child.c_str(), "--db", file.c_str(), "--seed",
                                     seedText.c_str()};
    if (smallLog) {
        argv.push_back("--small-log");
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execv(options.child.c_str(), const_cast<char* const*>(argv.data()));
        std::_Exit(127);
    }
    ::close(pipeEnds[1]);

    Round round;
    std::string buffer;
    char chunk[65536];
    bool open = true;
    bool exited = false;
    int status = 0;
    const auto deadline = Clock::now() + delay;
    // Read while waiting, so a full pipe never slows the child down.
    while (open) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd readable{pipeEnds[0], POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(left.count())) > 0) {
            const ssize_t n = ::read(pipeEnds[0], chunk, sizeof chunk);
            if (n <= 0) {
                open = false;
            } else {
                buffer.append(chunk, static_cast<std::size_t>(n));
                parseLines(buffer, round);
            }
        }
    }
    if (::waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
    } else {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    for (ssize_t n; (n = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0;) {
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    parseLines(buffer, round);
    ::close(pipeEnds[0]);
    if (exited || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
        round.exit = WIFEXITED(status) ? "exited with " + std::to_string(WEXITSTATUS(status))
                                       : "ended by signal " + std::to_string(WTERMSIG(status));
    }
    return round;
}

long long fileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

// Mostly a fraction of a second; one round in five within the child's start and open.
std::chrono::milliseconds randomDelay(std::mt19937_64& random) {
    const int roll = std::uniform_int_distribution<int>(0, 99)(random);
    const auto within = [&random](int low, int high) {
        return std::chrono::milliseconds(std::uniform_int_distribution<int>(low, high)(random));
    };
    if (roll < 12) {
        return within(0, 20);
    }
    if (roll < 20) {
        return within(20, 80);
    }
    if (roll < 80) {
        return within(80, 800);
    }
    return within(800, 3000);
}

void removeFiles(const std::string& file) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::remove((file + suffix).c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--child" && i + 1 < argc) {
            options.child = argv[++i];
        } else if (arg == "--kills" && i + 1 < argc) {
            options.kills = std::atoi(argv[++i]);
        } else if (arg == "--seed" && i + 1 < argc) {
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--dir" && i + 1 < argc) {
            options.dir = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: crash_kill_test --child PATH [--kills N] [--seed S] [--dir DIR]\n");
            return 64;
        }
    }
    if (options.child.empty()) {
        std::fprintf(stderr, "crash_kill_test: --child is required\n");
        return 64;
    }
    QTemporaryDir temporary;
    if (options.dir.isEmpty()) {
        options.dir = temporary.path();
    }
    QDir().mkpath(options.dir);
    const std::string file = QDir(options.dir).filePath(QStringLiteral("savdix_cashier.db")).toStdString();

    std::mt19937_64 random(options.seed);
    Figures figures;
    std::vector<Ack> acks;  // everything acknowledged on the current file
    int renewAt = 0;
    bool fresh = false;
    for (int kill = 1; kill <= options.kills; ++kill) {
        if (kill >= renewAt) {
            removeFiles(file);
            acks.clear();
            fresh = true;
            renewAt = kill + std::uniform_int_distribution<int>(15, 60)(random);
        }
        const bool smallLog = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        const auto delay = randomDelay(random);
        const Round round = runChild(options, file, random(), smallLog, delay);

        ++figures.kills;
        figures.smallLog += smallLog ? 1 : 0;
        figures.duringOpen += round.ready ? 0 : 1;
        figures.duringCreation += !round.ready && fresh ? 1 : 0;
        figures.largeLog += fileSize(file + "-wal") > 8LL * 1024 * 1024 ? 1 : 0;
        figures.checkpoints += round.checkpoints;
        fresh = fresh && !round.ready;
        for (const Ack& ack : round.acks) {
            ++figures.ofKind[static_cast<int>(ack.kind)];
        }
        acks.insert(acks.end(), round.acks.begin(), round.acks.end());

        std::vector<std::string> violations;
        if (!round.exit.empty()) {
            violations.push_back("the writer " + round.exit + " before it was killed (see its stderr)");
        }
        const auto started = Clock::now();
        const auto found = savdix::crash::checkFile(QString::fromStdString(file), acks);
        figures.secondsChecking += std::chrono::duration<double>(Clock::now() - started).count();
        violations.insert(violations.end(), found.begin(), found.end());
        if (!violations.empty()) {
            std::printf("crash-test: kill %d after %lld ms (%s log, %zu acknowledged in the round):\n", kill,
                        static_cast<long long>(delay.count()), smallLog ? "small" : "large",
                        round.acks.size());
            for (const auto& violation : violations) {
                std::printf("  VIOLATION %s\n", violation.c_str());
            }
            temporary.setAutoRemove(false);
            std::printf("crash-test: the file is kept in %s\n", options.dir.toLocal8Bit().constData());
            return 1;
        }
        if (kill % 50 == 0) {
            std::printf("crash-test: %d kills, 0 violations\n", kill);
            std::fflush(stdout);
        }
    }
    std::printf("crash-test: %d kills (%d during opening, %d of them while creating the schema; %d with "
                "constant checkpoints, %lld checkpoints done; %d with a log over 8 MiB), "
                "acknowledged %lld sales, %lld refunds, %lld customers, %lld repayments; "
                "checks took %.1f s; 0 violations\n",
                figures.kills, figures.duringOpen, figures.duringCreation, figures.smallLog,
                figures.checkpoints, figures.largeLog, figures.ofKind[1], figures.ofKind[2],
                figures.ofKind[3], figures.ofKind[4], figures.secondsChecking);
    return 0;
}
