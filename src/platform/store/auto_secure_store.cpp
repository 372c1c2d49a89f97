/*
 * Sends each read, write and remove through backend(). On first use, backend() has choose() pick
 * the keyring or the fallback file, and afterwards it returns that choice. While the file is in
 * use, a timer calls retryKeyring() to probe again and move the file's entries across. choosing_
 * and the backendChosen signal make other callers wait while a choice or a move runs, so neither
 * store is touched mid-move.
 */
#include "platform/store/auto_secure_store.h"

#include "platform/store/file_secure_store.h"
#include "platform/store/keychain_secure_store.h"

#include <QCoroSignal>
#include <QFile>
#include <QPointer>
#include <QTimer>

namespace savdix {

AutoSecureStore::AutoSecureStore(QString service, QString fallbackFilePath,
                                 std::chrono::milliseconds probeTimeout)
    : AutoSecureStore(
          std::move(fallbackFilePath),
          [service = std::move(service)] { return std::make_unique<KeychainSecureStore>(service); },
          Timing{probeTimeout, std::chrono::seconds(30)}) {}

AutoSecureStore::AutoSecureStore(QString fallbackFilePath, KeyringFactory makeKeyring,
                                 Timing timing)
    : fallbackFilePath_(std::move(fallbackFilePath)),
      makeKeyring_(std::move(makeKeyring)),
      timing_(timing) {}

AutoSecureStore::~AutoSecureStore() = default;

QCoro::Task<SecureStore*> AutoSecureStore::backend() {
    // While the choice is being made (or the file moved), nobody reads or writes either side.
    while (choosing_) {
        co_await qCoro(this, &AutoSecureStore::backendChosen);
    }
    if (current_) {
        co_return current_;
    }
    choosing_ = true;
    try {
        co_await choose();
    } catch (...) {
        // A keyring that throws while being chosen is as good as no answer.
        useFile();
    }
    choosing_ = false;
    Q_EMIT backendChosen();
    co_return current_;
}

QCoro::Task<void> AutoSecureStore::choose() {
    // Checked before probing: an existing file must be moved into the keyring before that keyring
    // may be read.
    const bool fileInUse = QFile::exists(fallbackFilePath_);
    keyring_ = makeKeyring_ ? makeKeyring_() : nullptr;
    bool answers = false;
    if (keyring_) {
        answers = co_await keyring_->probe(timing_.probeTimeout);
    }
    // Keyring answers and no file: it is used at once. Keyring answers and a file exists: the file
    // is moved first, and the keyring is used only if the move finishes. No answer, or a failed
    // move: the file is used.
    if (answers && !fileInUse) {
        useKeyring();
        co_return;
    }
    if (answers) {
        const bool moved = co_await moveFileIntoKeyring();
        if (moved) {
            useKeyring();
            co_return;
        }
    }
    useFile();
}

QCoro::Task<bool> AutoSecureStore::moveFileIntoKeyring() {
    if (!file_) {
        file_ = std::make_unique<FileSecureStore>(fallbackFilePath_);
    }
    try {
        // A SecureStoreError from either side ends the move with false and leaves the file in
        // place; entries copied so far are written again on the next attempt.
        const FileSecureStore::Entries entries = co_await file_->entries();
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            if (it.value()) {
                co_await keyring_->write(it.key(), *it.value());
            } else {
                co_await keyring_->remove(it.key());
            }
        }
        // Deleted only after every entry is in the keyring: a move cut short is repeated.
        co_await file_->discard();
        co_return true;
    } catch (const SecureStoreError&) {
        co_return false;
    }
}

void AutoSecureStore::useKeyring() {
    current_ = keyring_.get();
    backendName_ = QStringLiteral("keyring");
    delete retryTimer_;
    retryTimer_ = nullptr;
}

void AutoSecureStore::useFile() {
    if (!file_) {
        file_ = std::make_unique<FileSecureStore>(fallbackFilePath_);
    }
    current_ = file_.get();
    backendName_ = QStringLiteral("file");
    // There is at most one timer, and only when there is a keyring to ask; a retryEvery of zero or
    // less turns retries off.
    if (keyring_ && !retryTimer_ && timing_.retryEvery.count() > 0) {
        retryTimer_ = new QTimer(this);
        connect(retryTimer_, &QTimer::timeout, this, [this] { retryKeyring(); });
        retryTimer_->start(timing_.retryEvery);
    }
}

QCoro::Task<void> AutoSecureStore::retryKeyring() {
    if (choosing_ || !keyring_ || current_ != file_.get()) {
        co_return;
    }
    // The store may be destroyed while the probe or the move is suspended; the QPointer tells
    // whether members may still be touched.
    const QPointer<AutoSecureStore> self(this);
    bool answers = false;
    try {
        // Asked without holding anyone up: reads and writes go on to the file meanwhile.
        answers = co_await keyring_->probe(timing_.probeTimeout);
    } catch (...) {
    }
    if (!self || !answers || choosing_ || current_ != file_.get()) {
        co_return;
    }
    choosing_ = true;
    const bool moved = co_await moveFileIntoKeyring();
    if (!self) {
        co_return;
    }
    if (moved) {
        useKeyring();
    }
    choosing_ = false;
    Q_EMIT backendChosen();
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
