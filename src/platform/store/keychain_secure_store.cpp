/*
 * Wraps QtKeychain's read, write and delete password jobs under one service name. Each operation
 * runs its job through finish(), which waits up to a timeout for finished and returns the job's
 * error. Errors other than an expected "entry not found" then become SecureStoreError. probe reads
 * a fixed key with the caller's timeout and reports only whether the keyring answered.
 */
#include "platform/store/keychain_secure_store.h"

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

namespace savdix {

namespace {

constexpr auto keyringTimeout = std::chrono::seconds(10);

// Starts the job and waits for it. A keyring that never answers must not hang the caller.
QCoro::Task<QKeychain::Error> finish(QKeychain::Job* job, std::chrono::milliseconds timeout) {
    // Auto-delete is off so the job outlives finished and its error can still be read; the caller
    // takes ownership once finish returns.
    job->setAutoDelete(false);
    job->start();
    const auto done = co_await qCoro(job, &QKeychain::Job::finished, timeout);
    if (!done) {
        // The job may still answer later; it deletes itself then.
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        throw SecureStoreError("the keyring did not answer in time");
    }
    co_return job->error();
}

SecureStoreError failure(QKeychain::Job* job) {
    return SecureStoreError("keyring error: " + job->errorString().toStdString());
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    const QKeychain::Error error = co_await finish(job, keyringTimeout);
    std::unique_ptr<QKeychain::ReadPasswordJob> owned(job);
    // A missing entry reads as nothing, not as an error.
    if (error == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (error != QKeychain::NoError) {
        throw failure(job);
    }
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value) {
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(value);
    const QKeychain::Error error = co_await finish(job, keyringTimeout);
    std::unique_ptr<QKeychain::WritePasswordJob> owned(job);
    if (error != QKeychain::NoError) {
        throw failure(job);
    }
}

QCoro::Task<void> KeychainSecureStore::remove(QString key) {
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    const QKeychain::Error error = co_await finish(job, keyringTimeout);
    std::unique_ptr<QKeychain::DeletePasswordJob> owned(job);
    // Removing a key that is already absent succeeds.
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound) {
        throw failure(job);
    }
}

QCoro::Task<bool> KeychainSecureStore::probe(std::chrono::milliseconds timeout) {
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(QStringLiteral("savdix_keyring_probe"));
    try {
        const QKeychain::Error error = co_await finish(job, timeout);
        std::unique_ptr<QKeychain::ReadPasswordJob> owned(job);
        // Either answer shows the service works; other errors and a timeout give false.
        co_return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
    } catch (const SecureStoreError&) {
        co_return false;
    }
}

}  // namespace savdix
