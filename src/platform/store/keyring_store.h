#pragma once

#include "core/net/secure_store.h"

#include <chrono>

namespace savdix {

// A store kept by an operating-system service that may be slow to start or absent: it can be
// asked whether it answers at all before anything is entrusted to it.
class KeyringStore : public SecureStore {
public:
    // Whether the service answers within the given time. An answer of "no such entry" counts
    // as answering.
    virtual QCoro::Task<bool> probe(std::chrono::milliseconds timeout) = 0;
};

}  // namespace savdix
