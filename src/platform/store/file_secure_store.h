#pragma once

#include "core/common/serial_worker.h"
#include "core/net/secure_store.h"

#include <QHash>

#include <optional>

namespace savdix {

// The fallback where no keyring service answers: a JSON object in a file readable by its
// owner only (0600), replaced whole through a temporary file so a crash never leaves it half
// written. File work runs on its own worker thread. A removed key is kept as null: the keyring
// may still hold an older value of it, which moving the file's entries there must remove.
class FileSecureStore final : public SecureStore {
public:
    // Every key the file speaks of: its value, or nothing for a key removed.
    using Entries = QHash<QString, std::optional<QString>>;

    explicit FileSecureStore(QString filePath);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // What the file holds, after every operation queued before this call.
    QCoro::Task<Entries> entries();
    // Deletes the file (after every operation queued before); the store is empty afterwards.
    QCoro::Task<void> discard();

    const QString& filePath() const { return filePath_; }

private:
    Entries& values();  // worker thread only: loads on first use
    void save();        // worker thread only

    QString filePath_;
    std::optional<Entries> values_;  // touched only on the worker
    SerialWorker worker_;
};

}  // namespace savdix
