/*
 * Builds a fresh P-256 key and a self-signed X.509 certificate for it with OpenSSL in the
 * constructor, throwing runtime_error at the first step that fails. The destructor frees both, and
 * certificatePem copies the certificate out as PEM text. The certificate is its own issuer and is
 * marked as a CA, so a client can trust exactly this one certificate.
 */
#include "testkit/self_signed_identity.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace savdix::testkit {

namespace {

// The message names the step that failed.
void require(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("cannot make the test certificate: ") + what);
    }
}

void addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are both this certificate, which lets "hash" derive the subject key
    // identifier from its own public key.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr, value);
    X509_add_ext(certificate, extension, -1);
    // X509_add_ext stores its own copy, so the extension built here is freed right away.
    X509_EXTENSION_free(extension);
}

}  // namespace

SelfSignedIdentity::SelfSignedIdentity() {
    key_ = EVP_EC_gen("P-256");
    require(key_ != nullptr, "key");
    certificate_ = X509_new();
    require(certificate_ != nullptr, "certificate");

    // Versions count from zero, so 2 means X.509 v3, which extensions need.
    X509_set_version(certificate_, 2);
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the random 8-byte serial positive when encoded as a DER integer.
    serial[0] &= 0x7f;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate_));
    BN_free(number);
    // Valid from an hour ago until a day ahead, so a small clock difference does not make it not
    // yet valid.
    X509_gmtime_adj(X509_getm_notBefore(certificate_), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate_), 24 * 3600);
    X509_set_pubkey(certificate_, key_);

    X509_NAME* name = X509_get_subject_name(certificate_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Savdix test server"), -1, -1, 0);
    // The subject is reused as the issuer, so the certificate is self-signed.
    X509_set_issuer_name(certificate_, name);

    addExtension(certificate_, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate_, NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExtension(certificate_, NID_ext_key_usage, "serverAuth");
    addExtension(certificate_, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    addExtension(certificate_, NID_subject_key_identifier, "hash");

    require(X509_sign(certificate_, key_, EVP_sha256()) > 0, "signature");
}

SelfSignedIdentity::~SelfSignedIdentity() {
    X509_free(certificate_);
    EVP_PKEY_free(key_);
}

// BIO_get_mem_data points into the BIO's memory, so the bytes are copied into the QByteArray
// before the BIO is freed.
QByteArray SelfSignedIdentity::certificatePem() const {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate_);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, static_cast<qsizetype>(length));
    BIO_free(bio);
    return pem;
}

}  // namespace savdix::testkit
