#pragma once

#include "core/common/serial_worker.h"
#include "core/net/secure_store.h"

#include <QHash>

#include <optional>

namespace savdix {

// The fallback where no keyring service answers: a JSON object in a file readable by its
// owner only (0600), replaced whole through a temporary file so a crash never leaves it half
// written. File work runs on its own worker thread.
class FileSecureStore final : public SecureStore {
public:
    explicit FileSecureStore(QString filePath);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    const QString& filePath() const { return filePath_; }

private:
    QHash<QString, QString>& values();  // worker thread only: loads on first use
    void save();                        // worker thread only

    QString filePath_;
    std::optional<QHash<QString, QString>> values_;  // touched only on the worker
    SerialWorker worker_;
};

}  // namespace savdix
