/*
 * Checks lock-screen PINs. verify first applies any running wait. It then checks the stored value
 * on the till when the stored owner matches the login code; otherwise it asks the server and
 * remembers a PIN the server accepted. record counts wrong answers in a row and starts the wait;
 * misses_ and waitUntil_ are kept only in memory. Hashing and matching are handed to the hasher_
 * worker through SerialWorker::run.
 */
#include "core/auth/pin_service.h"

#include "core/auth/auth_answers.h"
#include "core/common/clock.h"
#include "core/net/api_client.h"
#include "core/net/http_error.h"
#include "core/net/secure_store.h"

#include <sodium.h>

#include <stdexcept>

namespace savdix {

namespace {

// The back-office's own cost for login secrets: Argon2id, 2 passes over 19 MiB.
constexpr unsigned long long hashOps = 2;
// 19 × 1024 × 1024 = 19,922,944 bytes, passed as the memory limit of every hash.
constexpr std::size_t hashMemory = 19u * 1024u * 1024u;

// sodium_init returns 0 the first time, 1 when already initialised and -1 on failure, so calling
// it again and again is harmless.
void ensureSodium() {
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium could not be initialised");
    }
}

// An empty value is not digits, so an empty stored PIN goes to the server and is never compared on
// the till.
bool isDigits(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

// Plain functions that hand the work over: a capturing lambda inside a co_await expression is
// one of the shapes GCC 12 mishandles.
QCoro::Task<QString> hashOn(SerialWorker& worker, QString pin) {
    // The lambda copies the PIN, so the worker's copy outlives the caller's frame.
    return worker.run([pin] { return PinService::hashPin(pin); });
}
QCoro::Task<bool> matchOn(SerialWorker& worker, QString stored, QString pin) {
    return worker.run([stored, pin] { return PinService::matchesHash(stored, pin); });
}

}  // namespace

PinService::PinService(std::shared_ptr<SecureStore> store, std::shared_ptr<ApiClient> api,
                       std::shared_ptr<Clock> clock, PinPolicy policy)
    : store_(std::move(store)), api_(std::move(api)), clock_(std::move(clock)), policy_(policy) {
    // The static helpers call ensureSodium as well, since they can be used without any instance.
    ensureSodium();
}

PinService::~PinService() = default;

QString PinService::hashPin(const QString& pin) {
    ensureSodium();
    const QByteArray secret = pin.toUtf8();
    // crypto_pwhash_STRBYTES holds the nul-terminated encoded hash; that encoding is ASCII, hence
    // fromLatin1.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.constData(), static_cast<unsigned long long>(secret.size()),
                          hashOps, hashMemory) != 0) {
        throw std::runtime_error("PIN hashing ran out of memory");
    }
    return QString::fromLatin1(out);
}

bool PinService::isHash(const QString& stored) {
    // Only the prefix is checked; a value with the right prefix but a damaged body simply fails
    // matchesHash.
    return stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX));
}

bool PinService::matchesHash(const QString& stored, const QString& pin) {
    ensureSodium();
    // toLatin1 mirrors the fromLatin1 in hashPin, so the stored text is passed back byte for byte.
    const QByteArray hash = stored.toLatin1();
    const QByteArray secret = pin.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), secret.constData(),
                                    static_cast<unsigned long long>(secret.size())) == 0;
}

std::chrono::milliseconds PinService::waitLeft() const {
    if (!waitUntil_.isValid()) {
        return std::chrono::milliseconds::zero();
    }
    // msecsTo turns negative once the wait has passed, and the value is clamped to zero.
    const qint64 left = clock_->utcNow().msecsTo(waitUntil_);
    return std::chrono::milliseconds(std::max<qint64>(0, left));
}

bool PinService::record(bool accepted) {
    if (accepted) {
        misses_ = 0;
        waitUntil_ = QDateTime();
        return true;
    }
    // With the default policy, the fifth wrong PIN in a row sets waitUntil_ to now + 30 s and
    // resets misses_ to 0, so after the wait there are five more tries. An accepted PIN clears
    // both at once.
    if (++misses_ >= policy_.missesBeforeWait) {
        misses_ = 0;
        waitUntil_ = clock_->utcNow().addMSecs(policy_.wait.count());
    }
    return false;
}

QCoro::Task<bool> PinService::checkStored(QString stored, QString pin) {
    if (isHash(stored)) {
        co_return co_await matchOn(hasher_, stored, pin);
    }
    // The older form kept the digits themselves: compared once more, then replaced by the hash.
    const QByteArray a = stored.toUtf8();
    const QByteArray b = pin.toUtf8();
    // The lengths are compared first because sodium_memcmp needs equal sizes; the compare itself
    // takes the same time whether the bytes match or not.
    const bool same = a.size() == b.size() && sodium_memcmp(a.constData(), b.constData(), static_cast<std::size_t>(a.size())) == 0;
    if (same) {
        // The value is replaced only on a match, so a wrong try leaves the digit form in place.
        const QString hash = co_await hashOn(hasher_, pin);
        co_await store_->write(QString::fromLatin1(pinKey), hash);
    }
    co_return same;
}

QCoro::Task<void> PinService::remember(QString pin, QString ownerLoginCode) {
    const QString hash = co_await hashOn(hasher_, pin);
    co_await store_->write(QString::fromLatin1(pinKey), hash);
    // The hash is written before the owner.
    co_await store_->write(QString::fromLatin1(ownerKey), ownerLoginCode);
}

QCoro::Task<std::optional<bool>> PinService::verify(QString pin, QString ownerLoginCode) {
    // During a wait the answer is false without calling record, so the wait neither grows nor
    // restarts.
    if (waitLeft() > std::chrono::milliseconds::zero()) {
        co_return false;
    }
    const std::optional<QString> owner = co_await store_->read(QString::fromLatin1(ownerKey));
    const std::optional<QString> stored = co_await store_->read(QString::fromLatin1(pinKey));
    // A stored value that is neither a hash nor digits is no PIN: the server decides again.
    if (owner == ownerLoginCode && stored && (isHash(*stored) || isDigits(*stored))) {
        const bool accepted = co_await checkStored(*stored, pin);
        co_return record(accepted);
    }

    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["pin"] = pin.toStdString();
    nlohmann::ordered_json answer;
    try {
        answer = co_await api_->httpClient().post(QStringLiteral("/auth/verify-pin"), body);
    } catch (const HttpError&) {
        // Only HttpError gives "no answer"; it skips record, so an offline failure does not count
        // as a miss. Other exceptions propagate.
        co_return std::nullopt;
    }
    const bool accepted = readPinAnswer(answer);
    if (accepted) {
        // The accepted PIN is stored before record runs; a store failure throws here, and the
        // success is then not recorded.
        co_await remember(pin, ownerLoginCode);
    }
    co_return record(accepted);
}

QCoro::Task<void> PinService::clear() {
    misses_ = 0;
    waitUntil_ = QDateTime();
    // The PIN is removed before its owner.
    co_await store_->remove(QString::fromLatin1(pinKey));
    co_await store_->remove(QString::fromLatin1(ownerKey));
}

}  // namespace savdix
