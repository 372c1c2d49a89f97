#pragma once

#include "core/net/secure_store.h"

#include <QHash>

#include <chrono>

namespace savdix {

// Keeps values in memory only: for tests, which can also make it fail on demand.
class MemorySecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // Test controls: the next operations of that kind throw SecureStoreError.
    void setFailReads(bool fail) { failReads_ = fail; }
    void setFailWrites(bool fail) { failWrites_ = fail; }
    // Reads answer only after this long, like a keyring that asks the operating system.
    void setReadDelay(std::chrono::milliseconds delay) { readDelay_ = delay; }

    // Synchronous views for assertions and set-up.
    const QHash<QString, QString>& values() const { return values_; }
    void put(const QString& key, const QString& value) { values_.insert(key, value); }

private:
    QHash<QString, QString> values_;
    bool failReads_ = false;
    bool failWrites_ = false;
    std::chrono::milliseconds readDelay_{0};
};

}  // namespace savdix
