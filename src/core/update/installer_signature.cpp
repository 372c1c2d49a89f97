/*
 * Parses the update public key and detached signatures, from hex or raw bytes, and checks a whole
 * installer file with libsodium's detached Ed25519 verification. The parsers return nothing for a
 * wrong length or non-hex text. Verification maps the file into memory and falls back to reading
 * it all.
 */
#include "core/update/installer_signature.h"

#include <QFile>

#include <sodium.h>

namespace savdix {

namespace {

constexpr qsizetype keyBytes = crypto_sign_PUBLICKEYBYTES;
constexpr qsizetype signatureBytes = crypto_sign_BYTES;

std::optional<QByteArray> fromHex(const QByteArray& text, qsizetype bytes) {
    // Checks the exact length and every character before converting, because QByteArray::fromHex
    // silently skips invalid characters; a 32-byte key needs exactly 64 digits.
    if (text.size() != bytes * 2) {
        return std::nullopt;
    }
    for (const char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) {
            return std::nullopt;
        }
    }
    return QByteArray::fromHex(text);
}

}  // namespace

std::optional<QByteArray> updatePublicKeyFromHex(const QString& hex) {
    return fromHex(hex.trimmed().toLatin1(), keyBytes);
}

std::optional<QByteArray> readDetachedSignature(const QByteArray& content) {
    // Raw bytes are accepted only at exactly the signature size; any other content must be hex
    // once surrounding whitespace is trimmed.
    if (content.size() == signatureBytes) {
        return content;
    }
    return fromHex(content.trimmed(), signatureBytes);
}

bool verifyInstallerSignature(const QString& filePath, const QByteArray& signature,
                              const QByteArray& publicKey) {
    // sodium_init must succeed before libsodium is used; it may be called again without harm.
    if (signature.size() != signatureBytes || publicKey.size() != keyBytes ||
        sodium_init() < 0) {
        return false;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const qint64 size = file.size();
    const auto* key = reinterpret_cast<const unsigned char*>(publicKey.constData());
    const auto* sig = reinterpret_cast<const unsigned char*>(signature.constData());
    // An empty file cannot be mapped, so the empty message is verified with a one-byte dummy
    // buffer and length 0.
    if (size == 0) {
        const unsigned char nothing = 0;
        return crypto_sign_verify_detached(sig, &nothing, 0, key) == 0;
    }
    // Mapped rather than read: an installer of a hundred megabytes needs no copy in memory.
    const uchar* content = file.map(0, size);
    if (!content) {
        const QByteArray whole = file.readAll();
        // A short read fails the check instead of verifying only part of the file.
        if (whole.size() != size) {
            return false;
        }
        return crypto_sign_verify_detached(
                   sig, reinterpret_cast<const unsigned char*>(whole.constData()),
                   static_cast<unsigned long long>(whole.size()), key) == 0;
    }
    const bool valid = crypto_sign_verify_detached(sig, content,
                                                   static_cast<unsigned long long>(size), key) == 0;
    // unmap takes a non-const pointer; the mapping is released before the result is returned.
    file.unmap(const_cast<uchar*>(content));
    return valid;
}

}  // namespace savdix
