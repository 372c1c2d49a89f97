#pragma once

#include "platform/store/keyring_store.h"

namespace savdix {

// The operating system's keyring: Windows Credential Manager (per Windows user), the macOS
// Keychain, or the Secret Service (libsecret) on Linux.
class KeychainSecureStore final : public KeyringStore {
public:
    explicit KeychainSecureStore(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    QCoro::Task<bool> probe(std::chrono::milliseconds timeout) override;

private:
    QString service_;
};

}  // namespace savdix
