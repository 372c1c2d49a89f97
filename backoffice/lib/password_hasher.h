#pragma once

#include <string>

namespace savdix::backoffice {

// Argon2id through libsodium's crypto_pwhash_str. The program uses interactive login limits
// (see the constructor); tests pick the minimum limits because a seeded
// data set hashes eight secrets and every sign-in verifies one, and Argon2 at full cost
// would make each test case take seconds without testing anything more.
enum class HashStrength { Interactive, Minimum };

class PasswordHasher {
public:
    explicit PasswordHasher(HashStrength strength);

    std::string hash(const std::string& secret) const;
    bool verify(const std::string& storedHash, const std::string& secret) const;

private:
    unsigned long long opsLimit_;
    std::size_t memLimit_;
};

// Random token text (hex) and the hash under which tokens are stored.
std::string randomToken();
std::string tokenDigest(const std::string& token);
// A random secret of the given length from an alphabet without look-alike letters.
std::string randomSecret(std::size_t length, const std::string& alphabet);

}  // namespace savdix::backoffice
