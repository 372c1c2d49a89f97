#include "platform/store/auto_secure_store.h"

#include "platform/store/file_secure_store.h"
#include "platform/store/keychain_secure_store.h"

#include <QCoroSignal>

namespace savdix {

AutoSecureStore::AutoSecureStore(QString service, QString fallbackFilePath,
                                 std::chrono::milliseconds probeTimeout)
    : service_(std::move(service)),
      fallbackFilePath_(std::move(fallbackFilePath)),
      probeTimeout_(probeTimeout) {}

QCoro::Task<SecureStore*> AutoSecureStore::backend() {
    if (backend_) {
        co_return backend_.get();
    }
    if (probing_) {
        // Another caller is probing: everyone gets the backend it chooses.
        co_await qCoro(this, &AutoSecureStore::backendChosen);
        co_return backend_.get();
    }
    probing_ = true;
    auto keyring = std::make_unique<KeychainSecureStore>(service_);
    if (co_await keyring->probe(probeTimeout_)) {
        backend_ = std::move(keyring);
        backendName_ = QStringLiteral("keyring");
    } else {
        backend_ = std::make_unique<FileSecureStore>(fallbackFilePath_);
        backendName_ = QStringLiteral("file");
    }
    probing_ = false;
    Q_EMIT backendChosen();
    co_return backend_.get();
}

QCoro::Task<std::optional<QString>> AutoSecureStore::read(QString key) {
    SecureStore* store = co_await backend();
    co_return co_await store->read(key);
}

QCoro::Task<void> AutoSecureStore::write(QString key, QString value) {
    SecureStore* store = co_await backend();
    co_await store->write(key, value);
}

QCoro::Task<void> AutoSecureStore::remove(QString key) {
    SecureStore* store = co_await backend();
    co_await store->remove(key);
}

}  // namespace savdix
