#pragma once

#include "core/common/serial_worker.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace savdix {

class ApiClient;
class Clock;
class SecureStore;

// How many wrong PINs in a row make the lock wait, and for how long.
struct PinPolicy {
    int missesBeforeWait = 5;
    std::chrono::milliseconds wait{std::chrono::seconds(30)};
};

// Checks the PIN that unlocks a signed-in till. The server decides the first time for each
// cashier; the PIN it accepted is then remembered on the till as a salted Argon2id hash
// (libsodium crypto_pwhash_str), so that later unlocks work offline and the store never holds
// the digits. A value in the older plain-digit form is accepted once and replaced by its hash.
// After `missesBeforeWait` wrong PINs in a row no PIN is checked until the wait has passed.
// Hashing runs on a thread of its own: it takes tens of milliseconds by design.
class PinService {
public:
    static constexpr const char* pinKey = "lock_pin";
    static constexpr const char* ownerKey = "lock_pin_owner";

    PinService(std::shared_ptr<SecureStore> store, std::shared_ptr<ApiClient> api,
               std::shared_ptr<Clock> clock, PinPolicy policy = {});
    ~PinService();

    // True: accepted; false: wrong (also while a wait runs, without checking); no value: the
    // server had to decide and gave no answer (no connection, a time-out, an error status).
    // Throws FormatError for an answer that is not a JSON object, SecureStoreError when the
    // store fails.
    QCoro::Task<std::optional<bool>> verify(QString pin, QString ownerLoginCode);
    // Forgets the PIN ("lock_pin", then "lock_pin_owner") and the wrong tries.
    QCoro::Task<void> clear();

    // How long until the next PIN may be tried; zero when it may be tried now.
    std::chrono::milliseconds waitLeft() const;

    // The stored form of a PIN; exposed for tests of the stored value.
    static QString hashPin(const QString& pin);
    static bool matchesHash(const QString& stored, const QString& pin);
    static bool isHash(const QString& stored);

private:
    QCoro::Task<bool> checkStored(QString stored, QString pin);
    QCoro::Task<void> remember(QString pin, QString ownerLoginCode);
    bool record(bool accepted);

    std::shared_ptr<SecureStore> store_;
    std::shared_ptr<ApiClient> api_;
    std::shared_ptr<Clock> clock_;
    PinPolicy policy_;
    SerialWorker hasher_{"pin-hash"};
    int misses_ = 0;
    QDateTime waitUntil_;
};

}  // namespace savdix
