#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

namespace savdix {

// The store's own failure (keyring refused, file unreadable). Callers that can live without a
// setting catch it and keep their current state.
class SecureStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Small secret settings by text key: tokens, server address, PIN hash, per-user choices.
// Backends live in the platform layer (OS keyring, a private file, memory for tests).
class SecureStore {
public:
    virtual ~SecureStore() = default;

    // The value stored under key, or nothing when there is none.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Removing a key that is not there is not an error.
    virtual QCoro::Task<void> remove(QString key) = 0;
};

}  // namespace savdix
