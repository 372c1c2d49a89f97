#pragma once

#include "core/net/secure_store.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace savdix {

// Chooses the backend on first use: the OS keyring when a keyring service answers within a
// bounded probe, else the private file in the data folder. Nothing is probed before a screen
// first needs a setting.
class AutoSecureStore final : public QObject, public SecureStore {
    Q_OBJECT
public:
    AutoSecureStore(QString service, QString fallbackFilePath,
                    std::chrono::milliseconds probeTimeout = std::chrono::seconds(3));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // Which backend was chosen ("keyring" or "file"); empty before the first use.
    QString backendName() const { return backendName_; }

Q_SIGNALS:
    void backendChosen();

private:
    QCoro::Task<SecureStore*> backend();

    QString service_;
    QString fallbackFilePath_;
    std::chrono::milliseconds probeTimeout_;
    std::unique_ptr<SecureStore> backend_;
    QString backendName_;
    bool probing_ = false;
};

}  // namespace savdix
