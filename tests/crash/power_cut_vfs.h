#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace savdix::crash {

// A power cut, simulated beneath SQLite. A process kill keeps what the operating system has
// buffered; a power cut keeps only what was synced. This shim wraps the default VFS (and
// becomes the default itself, so every connection of the till passes through it). For the
// database, log and journal files of one watched folder it keeps, in memory, each file as it
// stood at its last sync and the writes and truncations made since; it leaves the real syncs
// out, since the real files are never what is checked.
//
// When the armed crash point comes (before a chosen write, sync or truncation), it makes the
// files a power cut at that moment could leave:
// - dropUnsynced: every file as of its last sync;
// - tearUnsynced: the unsynced writes kept in part, sector (512 bytes) by sector: each sector
//   keeps a random number of the writes made to it, oldest first, so it holds its content as
//   of some moment since the last sync (never bytes no write put there); each truncation
//   happens or not.
// Directory changes (a file created or deleted) are taken as durable at once.
class PowerCutVfs {
public:
    enum class Cut { dropUnsynced, tearUnsynced };
    enum class Wait { anyEvent, nextSync, nextDatabaseWrite };

    struct Image {
        std::string name;  // file name within the watched folder
        std::string bytes;
    };
    struct Snapshot {
        std::vector<Image> files;
        Cut cut = Cut::dropUnsynced;
        Wait wait = Wait::anyEvent;
        long long event = 0;     // how many watched writes, syncs and truncations came before
        int acknowledged = 0;    // the acknowledgement counter at the cut
        int unsyncedWrites = 0;  // writes that the cut could lose
        bool databaseFile = false;  // the crash point was a write of the database file itself
    };

    // Registers the shim as the default VFS (once per process) and returns it.
    static PowerCutVfs& install();

    // Watches the files of `folder` from now on, forgetting everything known of earlier ones.
    void watch(const std::string& folder);
    // Read at the cut: how many calls had been acknowledged by then.
    void countAcknowledgements(const std::atomic<int>* counter) { acknowledged_ = counter; }
    // The next crash point: the `after`-th watched event from now, or the first one of the
    // kind `wait` from then on.
    void arm(long long after, Wait wait, Cut cut, std::uint64_t seed);
    // The files of the cut that happened since the last arm, if one did.
    std::optional<Snapshot> takeSnapshot();
    long long events() const;

    // Called by the shim's file methods; not for other callers.
    struct File;
    struct State;
    State* stateFor(const char* path, int flags);
    void beforeEvent(State& state, int kind);  // the mutex held
    std::mutex& mutex() { return mutex_; }

private:
    PowerCutVfs() = default;
    Snapshot cutNow(int kind, bool databaseFile);  // the mutex held

    mutable std::mutex mutex_;
    std::string folder_;
    std::vector<State*> states_;  // never freed: open files may point at them
    const std::atomic<int>* acknowledged_ = nullptr;
    long long events_ = 0;
    bool armed_ = false;
    long long cutAt_ = 0;
    Wait wait_ = Wait::anyEvent;
    Cut cut_ = Cut::dropUnsynced;
    std::mt19937_64 random_;
    std::optional<Snapshot> snapshot_;
};

}  // namespace savdix::crash
