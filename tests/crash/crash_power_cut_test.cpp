// Cuts the power under the till at many crash points and checks what the disk kept.
//
//   crash_power_cut_test [--cuts N] [--seed S] [--dir DIR]
//
// The till's writer (workload.h) runs on a file watched by PowerCutVfs. At a random crash
// point (any write, sync or truncation; the next sync, when a commit's writes are all out but
// none is durable; or the next write of the database file itself, inside a checkpoint) the
// shim makes the files a power cut would leave, with the unsynced writes dropped or torn at
// sector boundaries by turns. The program writes them to a folder of their own, opens them the
// way the till does (AppDatabase) and checks them against what had been acknowledged by then
// (file_checks.h); every third cut the till then carries on with the recovered file (a sale,
// a customer, a repayment) and it is checked again, so a reused sequence number or a damaged
// log shows as well. The workload keeps going on the live file meanwhile: a cut only freezes a
// copy. Every 12 cuts the file starts anew, half the time with a log kept short so that its
// checkpoints run all the time. Stops at the first violation and keeps those files.
#include "crash/file_checks.h"
#include "crash/power_cut_vfs.h"
#include "crash/workload.h"
#include "testkit/await.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using savdix::crash::Ack;
using savdix::crash::PowerCutVfs;
using savdix::testkit::await;
constexpr auto noLimit = std::chrono::milliseconds::zero();

struct Figures {
    int cuts = 0;
    int torn = 0;
    int beforeSync = 0;
    int inDatabaseFile = 0;
    int duringOpen = 0;
    int carriedOn = 0;
    long long unsyncedWrites = 0;
    long long acknowledged = 0;
};

bool writeImages(const PowerCutVfs::Snapshot& snapshot, const QString& folder) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (const auto& image : snapshot.files) {
        QFile file(QDir(folder).filePath(QString::fromStdString(image.name)));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(image.bytes.data(), static_cast<qint64>(image.bytes.size())) !=
                static_cast<qint64>(image.bytes.size())) {
            return false;
        }
    }
    return true;
}

// The till started again on the recovered file: one more of everything, acknowledged as usual.
std::vector<std::string> carryOn(const QString& file, std::vector<Ack>& acks, std::uint64_t seed) {
    try {
        auto db = std::make_shared<savdix::AppDatabase>(file);
        savdix::crash::Workload till(db, seed, [&acks](const Ack& ack) { acks.push_back(ack); });
        await(till.seedCatalog(), noLimit);
        for (int i = 0; i < 4; ++i) {
            await(till.step(), noLimit);
        }
        await(till.sell(), noLimit);
    } catch (const std::exception& e) {
        return {std::string("the till cannot carry on after the cut: ") + e.what()};
    }
    return savdix::crash::checkFile(file, acks);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int wanted = 60;
    std::uint64_t seed = 1;
    QString dir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--cuts" && i + 1 < argc) {
            wanted = std::atoi(argv[++i]);
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--dir" && i + 1 < argc) {
            dir = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: crash_power_cut_test [--cuts N] [--seed S] [--dir DIR]\n");
            return 64;
        }
    }
    QTemporaryDir temporary;
    if (dir.isEmpty()) {
        dir = temporary.path();
    }
    const QString live = QDir(dir).filePath(QStringLiteral("live"));
    const QString cutFolder = QDir(dir).filePath(QStringLiteral("cut"));
    const QString liveFile = QDir(live).filePath(QString::fromLatin1(savdix::AppDatabase::fileName));
    const QString cutFile = QDir(cutFolder).filePath(QString::fromLatin1(savdix::AppDatabase::fileName));

    PowerCutVfs& vfs = PowerCutVfs::install();
    std::mt19937_64 random(seed);
    const auto roll = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    Figures figures;
    std::vector<Ack> acks;
    std::atomic<int> acknowledged{0};
    vfs.countAcknowledgements(&acknowledged);

    // Arms the next crash point: mostly a few dozen events on, often the next sync, now and
    // then the next write of the database file (a checkpoint).
    const auto armNext = [&](bool anyKind) {
        const int kind = roll(anyKind ? 0 : 6, 9);
        const auto wait = kind < 4 ? PowerCutVfs::Wait::nextSync
                          : kind < 6 ? PowerCutVfs::Wait::nextDatabaseWrite
                                     : PowerCutVfs::Wait::anyEvent;
        const auto cut = roll(0, 1) == 0 ? PowerCutVfs::Cut::dropUnsynced : PowerCutVfs::Cut::tearUnsynced;
        vfs.arm(roll(1, 120), wait, cut, random());
    };

    bool opening = false;
    // Checks the cut that happened, if any, and arms the next; false on a violation.
    const auto checkCut = [&]() -> bool {
        std::optional<PowerCutVfs::Snapshot> snapshot = vfs.takeSnapshot();
        if (!snapshot) {
            return true;
        }
        ++figures.cuts;
        figures.torn += snapshot->cut == PowerCutVfs::Cut::tearUnsynced ? 1 : 0;
        figures.beforeSync += snapshot->wait == PowerCutVfs::Wait::nextSync ? 1 : 0;
        figures.inDatabaseFile += snapshot->databaseFile ? 1 : 0;
        figures.duringOpen += opening ? 1 : 0;
        figures.unsyncedWrites += snapshot->unsyncedWrites;
        figures.acknowledged += snapshot->acknowledged;
        std::vector<Ack> known(acks.begin(), acks.begin() + snapshot->acknowledged);
        std::vector<std::string> violations;
        if (!writeImages(*snapshot, cutFolder)) {
            violations.push_back("cannot write the files of the cut");
        } else {
            violations = savdix::crash::checkFile(cutFile, known);
            if (violations.empty() && figures.cuts % 3 == 0) {
                ++figures.carriedOn;
                violations = carryOn(cutFile, known, random());
            }
        }
        if (!violations.empty()) {
            std::printf("power-cut: cut %d at event %lld (%s, %s, %d unsynced writes, %d acknowledged):\n",
                        figures.cuts, snapshot->event,
                        snapshot->cut == PowerCutVfs::Cut::tearUnsynced ? "torn" : "dropped",
                        snapshot->wait == PowerCutVfs::Wait::nextSync ? "before a sync"
                        : snapshot->databaseFile                      ? "writing the database file"
                                                                      : "any write",
                        snapshot->unsyncedWrites, snapshot->acknowledged);
            for (const auto& violation : violations) {
                std::printf("  VIOLATION %s\n", violation.c_str());
            }
            temporary.setAutoRemove(false);
            std::printf("power-cut: the files are kept in %s\n", cutFolder.toLocal8Bit().constData());
            return false;
        }
        if (figures.cuts % 50 == 0) {
            std::printf("power-cut: %d cuts, 0 violations\n", figures.cuts);
            std::fflush(stdout);
        }
        armNext(true);
        return true;
    };

    try {
        for (int round = 0; figures.cuts < wanted; ++round) {
            QDir(live).removeRecursively();
            QDir().mkpath(live);
            vfs.watch(QDir(live).canonicalPath().toStdString());
            acks.clear();
            acknowledged.store(0);
            const savdix::WalLimits limits = round % 2 == 1 ? savdix::crash::shortLogLimits() : savdix::WalLimits{};
            const int roundEnd = std::min(wanted, figures.cuts + 12);
            {
                auto db = std::make_shared<savdix::AppDatabase>(liveFile, limits);
                savdix::crash::Workload till(db, random(), [&](const Ack& ack) {
                    acks.push_back(ack);
                    acknowledged.store(static_cast<int>(acks.size()));
                });
                // The first cut of a new file lands in its opening: schema, indexes, catalog.
                vfs.arm(roll(1, 25), PowerCutVfs::Wait::anyEvent,
                        roll(0, 1) == 0 ? PowerCutVfs::Cut::dropUnsynced : PowerCutVfs::Cut::tearUnsynced,
                        random());
                opening = true;
                await(db->open(), noLimit);
                await(till.seedCatalog(), noLimit);
                if (!checkCut()) {
                    return 1;
                }
                opening = false;
                for (int steps = 1; figures.cuts < roundEnd; ++steps) {
                    await(till.step(), noLimit);
                    const int before = figures.cuts;
                    if (!checkCut()) {
                        return 1;
                    }
                    if (figures.cuts != before) {
                        steps = 0;
                    } else if (steps % 200 == 0) {
                        armNext(false);  // a long log: its database file is not written yet
                    }
                }
            }
            // Closing the file (its last checkpoint) may have been cut as well.
            if (!checkCut()) {
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::printf("power-cut: the writer failed: %s\n", e.what());
        return 1;
    }
    std::printf("power-cut: %d cuts (%d with the unsynced writes torn, %d dropped; %d right before a "
                "sync, %d inside a checkpoint's write of the database file, %d while a new file was "
                "opened), %lld unsynced writes lost or torn, %lld acknowledged calls checked, "
                "%d recovered files carried on; 0 violations\n",
                figures.cuts, figures.torn, figures.cuts - figures.torn, figures.beforeSync,
                figures.inDatabaseFile, figures.duringOpen, figures.unsyncedWrites,
                figures.acknowledged, figures.carriedOn);
    return 0;
}
