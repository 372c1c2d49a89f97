#pragma once

#include <QByteArray>

#include <openssl/types.h>

namespace savdix::testkit {

// A key and a self-signed certificate made at run time for 127.0.0.1 and localhost, for TLS
// tests: a ScriptedServer serves with it, and a test trusts certificatePem() (or does not).
class SelfSignedIdentity {
public:
    SelfSignedIdentity();
    ~SelfSignedIdentity();
    SelfSignedIdentity(const SelfSignedIdentity&) = delete;
    SelfSignedIdentity& operator=(const SelfSignedIdentity&) = delete;

    X509* certificate() const { return certificate_; }
    EVP_PKEY* key() const { return key_; }
    QByteArray certificatePem() const;

private:
    EVP_PKEY* key_ = nullptr;
    X509* certificate_ = nullptr;
};

}  // namespace savdix::testkit
