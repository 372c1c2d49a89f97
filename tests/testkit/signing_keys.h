/*
 * Generates an Ed25519 key pair with libsodium on construction and makes detached signatures with
 * its secret key, which a test can check against publicKey or publicHex(). sodium_init must
 * succeed before any other libsodium call, so the constructor checks it first.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <sodium.h>

#include <stdexcept>

namespace savdix::testkit {

// A fresh Ed25519 key pair that signs test installers the way the vendor signs real ones.
struct SigningKeys {
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');

    SigningKeys() {
        if (sodium_init() < 0) {
            throw std::runtime_error("libsodium could not start");
        }
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }
    // QByteArray::toHex writes lower case, so a 32-byte key becomes 64 hex characters.
    QString publicHex() const { return QString::fromLatin1(publicKey.toHex()); }
    // The detached signature of `content`.
    QByteArray sign(const QByteArray& content) const {
        // A detached signature is a fixed 64 bytes and does not include the content; its length
        // output is therefore not asked for.
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(content.constData()),
                             static_cast<unsigned long long>(content.size()),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return signature;
    }
};

}  // namespace savdix::testkit
