#pragma once

#include "core/net/secure_store.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

namespace savdix {

class FileSecureStore;
class KeyringStore;

// Chooses where settings live, on first use (nothing is probed before a screen first needs a
// setting), and keeps one source of truth:
// - once the private file in the data folder exists, it is what is read, whatever the keyring
//   does: a keyring that is merely slow at one start never hides what was written to the file;
// - whenever the keyring answers while the file is in use (at a start, or on a later attempt
//   while the program runs), the file's entries are moved into the keyring (removed keys
//   removed there too) and the file is deleted; only then is the keyring read. A move cut short
//   leaves the file in place, and the next attempt moves it again;
// - without a file, the keyring is used when it answers within the probe time, else the file.
class AutoSecureStore final : public QObject, public SecureStore {
    Q_OBJECT
public:
    using KeyringFactory = std::function<std::unique_ptr<KeyringStore>()>;

    struct Timing {
        std::chrono::milliseconds probeTimeout = std::chrono::seconds(3);
        // While the file is in use, how often the keyring is asked again.
        std::chrono::milliseconds retryEvery = std::chrono::seconds(30);
    };

    // The operating system's keyring under `service`.
    AutoSecureStore(QString service, QString fallbackFilePath,
                    std::chrono::milliseconds probeTimeout = std::chrono::seconds(3));
    AutoSecureStore(QString fallbackFilePath, KeyringFactory makeKeyring, Timing timing);
    ~AutoSecureStore() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // Which backend is read now ("keyring" or "file"); empty before the first use.
    QString backendName() const { return backendName_; }

Q_SIGNALS:
    // A backend was chosen, or the choice was looked at again (it may not have changed).
    void backendChosen();

private:
    QCoro::Task<SecureStore*> backend();
    QCoro::Task<void> choose();
    // True when every entry of the file is in the keyring and the file is gone.
    QCoro::Task<bool> moveFileIntoKeyring();
    void useFile();
    void useKeyring();
    QCoro::Task<void> retryKeyring();

    QString fallbackFilePath_;
    KeyringFactory makeKeyring_;
    Timing timing_;
    std::unique_ptr<KeyringStore> keyring_;
    std::unique_ptr<FileSecureStore> file_;
    SecureStore* current_ = nullptr;
    QString backendName_;
    bool choosing_ = false;  // probing at first use, or moving the file into the keyring
    QTimer* retryTimer_ = nullptr;
};

}  // namespace savdix
