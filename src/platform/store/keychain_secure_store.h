#pragma once

#include "core/net/secure_store.h"

#include <chrono>

namespace savdix {

// The operating system's keyring: Windows Credential Manager (per Windows user), the macOS
// Keychain, or the Secret Service (libsecret) on Linux.
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // Whether a keyring service answers within the given time. An answer of "no such entry"
    // counts as answering.
    QCoro::Task<bool> probe(std::chrono::milliseconds timeout);

private:
    QString service_;
};

}  // namespace savdix
