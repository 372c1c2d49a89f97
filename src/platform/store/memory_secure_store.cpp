/*
 * Holds values in a QHash for tests, with switches that make operations throw. Only reads can be
 * delayed; writes and removes finish at once. The delay comes before the failure check, so a
 * failing read still takes the full delay.
 */
#include "platform/store/memory_secure_store.h"

#include <QCoroTimer>

namespace savdix {

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key) {
    if (readDelay_.count() > 0) {
        co_await QCoro::sleepFor(readDelay_);
    }
    if (failReads_) {
        throw SecureStoreError("secure store read failed");
    }
    auto it = values_.constFind(key);
    co_return it == values_.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<void> MemorySecureStore::write(QString key, QString value) {
    if (failWrites_) {
        throw SecureStoreError("secure store write failed");
    }
    values_.insert(key, value);
    co_return;
}

QCoro::Task<void> MemorySecureStore::remove(QString key) {
    if (failWrites_) {
        throw SecureStoreError("secure store write failed");
    }
    values_.remove(key);
    co_return;
}

}  // namespace savdix
