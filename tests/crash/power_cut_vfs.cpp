/*
 * Implements the power-cut shim as an SQLite VFS that forwards every call to the default VFS found
 * at install time. For database, WAL and main-journal files under the watched folder, each open
 * handle points at a shared State holding the last-synced image and the writes and truncations
 * made since. Syncs fold those changes into the image and are not passed down. Each watched write,
 * sync or truncation first goes through beforeEvent, which counts it. Once armed and due, cutNow
 * builds a Snapshot of every present file, all under the instance mutex.
 */
#include "crash/power_cut_vfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

namespace savdix::crash {

namespace {

// This is the tearing granularity: a write spanning offsets 500 to 1100 touches sectors 0, 1 and
// 2.
constexpr std::int64_t sectorSize = 512;
enum EventKind { writeEvent, syncEvent, truncateEvent };

sqlite3_vfs* realVfs = nullptr;
// Filled once in install() and registered as the default, so it must live as long as the process.
sqlite3_vfs shimVfs;

}  // namespace

// There is one State per watched path, shared by every open handle of that path. durable is the
// image at the last sync, and pending holds the changes since, in call order. present is false
// until a handle opens the file or after a delete, and cutNow skips such files. watched turns
// false when watch() moves to another folder, which stops old handles from recording.
struct PowerCutVfs::State {
    struct Change {
        bool truncate = false;
        std::int64_t offset = 0;  // the new size of a truncation
        std::string bytes;
    };

    std::string path;
    std::string name;
    bool databaseFile = false;
    bool watched = true;
    bool present = false;
    std::string durable;
    std::vector<Change> pending;
};

// This is the layout SQLite allocates per open: this header, then the real VFS's szOsFile bytes
// directly after it, where shimOpen places the real file.
struct PowerCutVfs::File {
    sqlite3_file base;
    sqlite3_file* real;
    PowerCutVfs::State* state;
};

namespace {

using File = PowerCutVfs::File;
using State = PowerCutVfs::State;

PowerCutVfs& shim() { return PowerCutVfs::install(); }

// A write past the end zero-fills the gap first. For example, an 8-byte image with a 4-byte write
// at offset 10 grows to 14 bytes, with bytes 8 and 9 zero. A truncation just sets the size.
void apply(std::string& image, const State::Change& change) {
    if (change.truncate) {
        image.resize(static_cast<std::size_t>(change.offset));
        return;
    }
    const auto end = static_cast<std::size_t>(change.offset) + change.bytes.size();
    if (image.size() < end) {
        image.resize(end, '\0');
    }
    std::memcpy(image.data() + change.offset, change.bytes.data(), change.bytes.size());
}

sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }
// Returns null for unwatched files and for handles opened under an earlier watch, so those calls
// forward without recording.
State* stateOf(sqlite3_file* file) {
    State* state = reinterpret_cast<File*>(file)->state;
    return state && state->watched ? state : nullptr;
}

// Clears the inner methods so a second close does nothing. The State stays, since other handles or
// a later open share it.
int shimClose(sqlite3_file* file) {
    sqlite3_file* inner = real(file);
    const int result = inner->pMethods ? inner->pMethods->xClose(inner) : SQLITE_OK;
    inner->pMethods = nullptr;
    return result;
}

int shimRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}

// Counting and recording happen under the mutex before the real write, so a cut taken in
// beforeEvent never includes this write, though the real file still receives it.
int shimWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    if (State* state = stateOf(file)) {
        const std::lock_guard lock(shim().mutex());
        shim().beforeEvent(*state, writeEvent);
        state->pending.push_back({false, offset, std::string(static_cast<const char*>(buffer),
                                                             static_cast<std::size_t>(amount))});
    }
    return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
}

int shimTruncate(sqlite3_file* file, sqlite3_int64 size) {
    if (State* state = stateOf(file)) {
        const std::lock_guard lock(shim().mutex());
        shim().beforeEvent(*state, truncateEvent);
        state->pending.push_back({true, size, {}});
    }
    return real(file)->pMethods->xTruncate(real(file), size);
}

// Folding pending into durable is the only way a change reaches a dropUnsynced snapshot. The sync
// counts as an event first, so a cut at a sync loses that sync's writes.
int shimSync(sqlite3_file* file, int flags) {
    if (State* state = stateOf(file)) {
        const std::lock_guard lock(shim().mutex());
        shim().beforeEvent(*state, syncEvent);
        for (const auto& change : state->pending) {
            apply(state->durable, change);
        }
        state->pending.clear();
        return SQLITE_OK;  // durability is what this shim keeps; the real disk is not asked
    }
    return real(file)->pMethods->xSync(real(file), flags);
}

int shimFileSize(sqlite3_file* file, sqlite3_int64* size) {
    return real(file)->pMethods->xFileSize(real(file), size);
}
int shimLock(sqlite3_file* file, int level) { return real(file)->pMethods->xLock(real(file), level); }
int shimUnlock(sqlite3_file* file, int level) {
    return real(file)->pMethods->xUnlock(real(file), level);
}
int shimCheckReservedLock(sqlite3_file* file, int* out) {
    return real(file)->pMethods->xCheckReservedLock(real(file), out);
}
int shimFileControl(sqlite3_file* file, int op, void* arg) {
    return real(file)->pMethods->xFileControl(real(file), op, arg);
}
int shimSectorSize(sqlite3_file* file) { return real(file)->pMethods->xSectorSize(real(file)); }
int shimDeviceCharacteristics(sqlite3_file* file) {
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}
int shimShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    return real(file)->pMethods->xShmMap(real(file), region, size, extend, out);
}
int shimShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return real(file)->pMethods->xShmLock(real(file), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* file) { real(file)->pMethods->xShmBarrier(real(file)); }
int shimShmUnmap(sqlite3_file* file, int deleteFlag) {
    return real(file)->pMethods->xShmUnmap(real(file), deleteFlag);
}
// No memory-mapped pages: every read goes through xRead.
int shimFetch(sqlite3_file*, sqlite3_int64, int, void** out) {
    *out = nullptr;
    return SQLITE_OK;
}
int shimUnfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

// Version 3 lets SQLite use the shm and fetch entries. shimFetch returns no page, so reads go
// through shimRead to the real file.
const sqlite3_io_methods shimMethods = {
    3,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReservedLock,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
    shimShmMap,
    shimShmLock,
    shimShmBarrier,
    shimShmUnmap,
    shimFetch,
    shimUnfetch,
};

// The real file sits in the bytes just after the File header. base.pMethods follows the real file
// and stays null when the real open set no methods. On the first open after watch() or a delete,
// the State takes the file's current contents as its durable image, so whatever is already on disk
// counts as synced.
int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* shimFile = reinterpret_cast<File*>(file);
    shimFile->base.pMethods = nullptr;
    shimFile->real = reinterpret_cast<sqlite3_file*>(shimFile + 1);
    shimFile->real->pMethods = nullptr;
    shimFile->state = shim().stateFor(name, flags);
    const int result = realVfs->xOpen(realVfs, name, shimFile->real, flags, outFlags);
    if (shimFile->real->pMethods) {
        shimFile->base.pMethods = &shimMethods;
    }
    if (result == SQLITE_OK && shimFile->state) {
        // A file first seen now counts as durable as it stands.
        const std::lock_guard lock(shim().mutex());
        State& state = *shimFile->state;
        if (!state.present) {
            sqlite3_int64 size = 0;
            shimFile->real->pMethods->xFileSize(shimFile->real, &size);
            state.durable.assign(static_cast<std::size_t>(size), '\0');
            if (size > 0) {
                shimFile->real->pMethods->xRead(shimFile->real, state.durable.data(),
                                                static_cast<int>(size), 0);
            }
            state.pending.clear();
            state.present = true;
        }
    }
    return result;
}

// Deleting a watched file is durable at once: its State forgets its image and pending changes and
// stays absent until opened again. The MAIN_JOURNAL flag only lets stateFor accept the path, and
// it may create a State for it.
int shimDelete(sqlite3_vfs*, const char* name, int syncDir) {
    if (State* state = shim().stateFor(name, SQLITE_OPEN_MAIN_JOURNAL)) {
        const std::lock_guard lock(shim().mutex());
        state->present = false;
        state->durable.clear();
        state->pending.clear();
    }
    return realVfs->xDelete(realVfs, name, syncDir);
}

int shimAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return realVfs->xAccess(realVfs, name, flags, out);
}
int shimFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return realVfs->xFullPathname(realVfs, name, size, out);
}
void* shimDlOpen(sqlite3_vfs*, const char* name) { return realVfs->xDlOpen(realVfs, name); }
void shimDlError(sqlite3_vfs*, int size, char* out) { realVfs->xDlError(realVfs, size, out); }
void (*shimDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return realVfs->xDlSym(realVfs, handle, symbol);
}
void shimDlClose(sqlite3_vfs*, void* handle) { realVfs->xDlClose(realVfs, handle); }
int shimRandomness(sqlite3_vfs*, int size, char* out) {
    return realVfs->xRandomness(realVfs, size, out);
}
int shimSleep(sqlite3_vfs*, int micros) { return realVfs->xSleep(realVfs, micros); }
int shimCurrentTime(sqlite3_vfs*, double* out) { return realVfs->xCurrentTime(realVfs, out); }
int shimGetLastError(sqlite3_vfs*, int size, char* out) {
    return realVfs->xGetLastError ? realVfs->xGetLastError(realVfs, size, out) : 0;
}
int shimCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return realVfs->xCurrentTimeInt64(realVfs, out);
}

// Only '/' counts as a separator; a path without one is returned whole.
std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The static initializer runs once even with several threads; if it throws, a later call tries
// again. Registering with makeDflt 1 routes connections opened without a VFS name through the
// shim. szOsFile adds the real VFS's size so the real file fits behind the header.
PowerCutVfs& PowerCutVfs::install() {
    static PowerCutVfs* instance = [] {
        realVfs = sqlite3_vfs_find(nullptr);
        if (!realVfs || realVfs->iVersion < 2) {
            throw std::runtime_error("no default SQLite VFS to wrap");
        }
        shimVfs = sqlite3_vfs{};
        // Version 2 keeps xCurrentTimeInt64 without the version 3 system-call entries.
        shimVfs.iVersion = 2;
        shimVfs.szOsFile = static_cast<int>(sizeof(File)) + realVfs->szOsFile;
        shimVfs.mxPathname = realVfs->mxPathname;
        shimVfs.zName = "savdix-power-cut";
        shimVfs.xOpen = shimOpen;
        shimVfs.xDelete = shimDelete;
        shimVfs.xAccess = shimAccess;
        shimVfs.xFullPathname = shimFullPathname;
        shimVfs.xDlOpen = shimDlOpen;
        shimVfs.xDlError = shimDlError;
        shimVfs.xDlSym = shimDlSym;
        shimVfs.xDlClose = shimDlClose;
        shimVfs.xRandomness = shimRandomness;
        shimVfs.xSleep = shimSleep;
        shimVfs.xCurrentTime = shimCurrentTime;
        shimVfs.xGetLastError = shimGetLastError;
        shimVfs.xCurrentTimeInt64 = shimCurrentTimeInt64;
        auto* created = new PowerCutVfs();
        if (sqlite3_vfs_register(&shimVfs, 1) != SQLITE_OK) {
            throw std::runtime_error("cannot register the power-cut VFS");
        }
        return created;
    }();
    return *instance;
}

// Old States are only marked unwatched, never freed or reused, because handles opened earlier may
// still point at them. Trailing slashes are removed so that stateFor's 'folder/' prefix test
// works. Any armed cut and any untaken snapshot are dropped, while events_ keeps counting.
void PowerCutVfs::watch(const std::string& folder) {
    const std::lock_guard lock(mutex_);
    for (State* state : states_) {
        state->watched = false;
    }
    states_.clear();
    folder_ = folder;
    while (!folder_.empty() && folder_.back() == '/') {
        folder_.pop_back();
    }
    armed_ = false;
    snapshot_.reset();
}

// Only main database, WAL and main-journal opens are tracked, and only for paths beginning with
// the folder and a slash. With folder /tmp/a, /tmp/a/x.db matches but /tmp/ab/x.db does not. The
// first call for a path creates its State, and later calls share it.
PowerCutVfs::State* PowerCutVfs::stateFor(const char* path, int flags) {
    if (!path || !(flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL))) {
        return nullptr;
    }
    const std::string full(path);
    const std::lock_guard lock(mutex_);
    if (folder_.empty() || full.rfind(folder_ + "/", 0) != 0) {
        return nullptr;
    }
    for (State* state : states_) {
        if (state->path == full) {
            return state;
        }
    }
    auto* state = new State();
    state->path = full;
    state->name = baseName(full);
    state->databaseFile = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    states_.push_back(state);
    return state;
}

// cutAt_ counts from the current events_, and an after below 1 is taken as 1, so the earliest cut
// is the next event. With 40 events so far and after 5, the cut falls at event 45 for anyEvent;
// otherwise it falls at the first matching event from then on.
void PowerCutVfs::arm(long long after, Wait wait, Cut cut, std::uint64_t seed) {
    const std::lock_guard lock(mutex_);
    armed_ = true;
    cutAt_ = events_ + std::max(1LL, after);
    wait_ = wait;
    cut_ = cut;
    random_.seed(seed);
    snapshot_.reset();
}

// Swapping hands the snapshot out and empties it, so each cut is returned once.
std::optional<PowerCutVfs::Snapshot> PowerCutVfs::takeSnapshot() {
    const std::lock_guard lock(mutex_);
    std::optional<Snapshot> taken;
    taken.swap(snapshot_);
    return taken;
}

long long PowerCutVfs::events() const {
    const std::lock_guard lock(mutex_);
    return events_;
}

// Counts every watched event whether armed or not. Once the count reaches cutAt_, it waits for the
// first event that fits wait_: any event, a sync of any file, or a write to a main database file.
// It then stores the snapshot and disarms, so one arm gives at most one cut.
void PowerCutVfs::beforeEvent(State& state, int kind) {
    ++events_;
    if (!armed_ || events_ < cutAt_) {
        return;
    }
    const bool due = wait_ == Wait::anyEvent || (wait_ == Wait::nextSync && kind == syncEvent) ||
                     (wait_ == Wait::nextDatabaseWrite && kind == writeEvent && state.databaseFile);
    if (due) {
        snapshot_ = cutNow(kind, state.databaseFile);
        armed_ = false;
    }
}

// Builds from every present State, not only the file of the event. dropUnsynced keeps durable as
// it stands. tearUnsynced replays pending in order, piece by piece within sectors, so that each
// sector ends as of some prefix of its own writes.
PowerCutVfs::Snapshot PowerCutVfs::cutNow(int, bool databaseFile) {
    Snapshot snapshot;
    snapshot.cut = cut_;
    snapshot.wait = wait_;
    snapshot.event = events_;
    snapshot.acknowledged = acknowledged_ ? acknowledged_->load() : 0;
    snapshot.databaseFile = databaseFile;
    for (const State* state : states_) {
        if (!state->present) {
            continue;
        }
        Image image{state->name, state->durable};
        snapshot.unsyncedWrites += static_cast<int>(state->pending.size());
        if (cut_ == Cut::tearUnsynced) {
            // Per sector: how many of the writes made to it since the sync it keeps.
            std::map<std::int64_t, int> writes;
            for (const auto& change : state->pending) {
                if (change.truncate || change.bytes.empty()) {
                    continue;
                }
                const std::int64_t last = change.offset + static_cast<std::int64_t>(change.bytes.size()) - 1;
                for (std::int64_t sector = change.offset / sectorSize; sector <= last / sectorSize; ++sector) {
                    ++writes[sector];
                }
            }
            // keep is drawn uniformly from 0 to count inclusive, so a sector written 3 times keeps
            // 0, 1, 2 or 3 of those writes, oldest first.
            std::map<std::int64_t, int> keep;
            for (const auto& [sector, count] : writes) {
                keep[sector] = std::uniform_int_distribution<int>(0, count)(random_);
            }
            std::map<std::int64_t, int> seen;
            for (const auto& change : state->pending) {
                if (change.truncate) {
                    // Each truncation is applied or skipped by a fair coin, independently of the
                    // sector draws.
                    if (std::uniform_int_distribution<int>(0, 1)(random_) == 1) {
                        apply(image.bytes, change);
                    }
                    continue;
                }
                const std::int64_t end = change.offset + static_cast<std::int64_t>(change.bytes.size());
                // Splits a write at sector boundaries. For example, 600 bytes at offset 400 become
                // the pieces 400 to 511 in sector 0 and 512 to 999 in sector 1.
                for (std::int64_t from = change.offset; from < end;) {
                    const std::int64_t sector = from / sectorSize;
                    const std::int64_t to = std::min(end, (sector + 1) * sectorSize);
                    // seen counts a sector's writes in replay order, the same order used to count
                    // them, so the first keep writes apply and the rest are dropped.
                    if (seen[sector]++ < keep[sector]) {
                        apply(image.bytes, {false, from,
                                            change.bytes.substr(static_cast<std::size_t>(from - change.offset),
                                                                static_cast<std::size_t>(to - from))});
                    }
                    from = to;
                }
            }
        }
        snapshot.files.push_back(std::move(image));
    }
    return snapshot;
}

}  // namespace savdix::crash
