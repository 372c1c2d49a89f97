#pragma once

namespace savdix {

// How much of the outbox the server has not acknowledged yet.
struct SyncStatus {
    int pending = 0;  // rows whose status is not "acked"

    bool operator==(const SyncStatus&) const = default;
};

}  // namespace savdix
