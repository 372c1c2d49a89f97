/*
 * Wraps libsodium for password hashing, random tokens and token digests. The free functions run
 * `ensureSodium` first, while hash and verify rely on the constructor having run it.
 */
#include "password_hasher.h"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace savdix::backoffice {

namespace {

void ensureSodium() {
    // sodium_init returns 1 when already initialised and a negative value only on failure, so
    // repeated calls are harmless.
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium could not be initialised");
    }
}

std::string toHex(const unsigned char* data, std::size_t size) {
    // sodium_bin2hex writes a terminating NUL, hence one extra byte, cut off again below.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), data, size);
    hex.resize(size * 2);
    return hex;
}

}  // namespace

PasswordHasher::PasswordHasher(HashStrength strength) {
    ensureSodium();
    if (strength == HashStrength::Interactive) {
        // Argon2id with 2 passes over 19 MiB: the widely recommended minimum for login
        // hashes (OWASP). libsodium's own "interactive" preset uses 64 MiB, which made the
        // eight hashes of a demo seed take seconds on a small till PC.
        opsLimit_ = 2;
        memLimit_ = 19u * 1024u * 1024u;
    } else {
        opsLimit_ = crypto_pwhash_OPSLIMIT_MIN;
        memLimit_ = crypto_pwhash_MEMLIMIT_MIN;
    }
}

std::string PasswordHasher::hash(const std::string& secret) const {
    char out[crypto_pwhash_STRBYTES];
    // The result is a NUL-terminated string holding the algorithm, limits and salt, so verify
    // needs no limits of its own.
    if (crypto_pwhash_str(out, secret.data(), secret.size(), opsLimit_, memLimit_) != 0) {
        throw std::runtime_error("password hashing ran out of memory");
    }
    return out;
}

bool PasswordHasher::verify(const std::string& storedHash, const std::string& secret) const {
    if (storedHash.empty()) {
        return false;
    }
    return crypto_pwhash_str_verify(storedHash.c_str(), secret.data(), secret.size()) == 0;
}

std::string randomToken() {
    ensureSodium();
    unsigned char bytes[32];
    // 32 random bytes give 64 hex characters.
    randombytes_buf(bytes, sizeof bytes);
    return toHex(bytes, sizeof bytes);
}

std::string tokenDigest(const std::string& token) {
    ensureSodium();
    unsigned char digest[crypto_generichash_BYTES];
    // An unkeyed BLAKE2b digest of crypto_generichash_BYTES (32) bytes, also 64 hex characters, so
    // a presented token is matched by hashing it again.
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    return toHex(digest, sizeof digest);
}

std::string randomSecret(std::size_t length, const std::string& alphabet) {
    ensureSodium();
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        // randombytes_uniform picks an index without modulo bias.
        out.push_back(alphabet[randombytes_uniform(static_cast<uint32_t>(alphabet.size()))]);
    }
    return out;
}

}  // namespace savdix::backoffice
