// Making the tests' certificates with OpenSSL: P-256 keys, version 3 certificates valid
// for a day, the server ones naming 127.0.0.1 and localhost.
#include "support/testCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace {

EVP_PKEY* makeKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key) {
        throw std::runtime_error("TestCertificates: no key");
    }
    return key;
}

// The context names the certificate and its issuer because values such as "hash" and
// "keyid:always" are worked out from them. The certificate's public key must therefore be set
// before the first call.
void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension || !X509_add_ext(certificate, extension, -1)) {
        throw std::runtime_error("TestCertificates: bad extension");
    }
    // X509_add_ext stores a copy, so the one built here still has to be freed.
    X509_EXTENSION_free(extension);
}

// A certificate for key signed by issuerKey; a null issuer makes it self-signed.
X509* makeCertificate(const char* commonName, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
                      bool authority, long serial) {
    X509* certificate = X509_new();
    // The version field counts from zero: 2 means version 3, the first that allows extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    // Starting 3600 seconds in the past lets a check with a slightly late clock pass.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // When self-signed, the certificate is its own signer, so its subject must be filled in before
    // it is copied as the issuer name.
    X509* signer = issuer ? issuer : certificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(signer));
    // This must precede the authority key identifier, which is copied from the signer's subject
    // key identifier; a self-signed certificate is its own source.
    addExtension(certificate, signer, NID_subject_key_identifier, "hash");
    addExtension(certificate, signer, NID_authority_key_identifier, "keyid:always");
    if (authority) {
        addExtension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(certificate, signer, NID_basic_constraints, "CA:FALSE");
        // The address is an IP entry because clients match a numeric host against those, not
        // against DNS entries.
        addExtension(certificate, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        addExtension(certificate, signer, NID_ext_key_usage, "serverAuth");
    }
    // Signing comes last, since the signature covers all the fields and extensions set above.
    if (!X509_sign(certificate, issuerKey ? issuerKey : key, EVP_sha256())) {
        throw std::runtime_error("TestCertificates: signing failed");
    }
    return certificate;
}

void writePem(const std::string& path, X509* certificate) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file || !PEM_write_X509(file, certificate)) {
        throw std::runtime_error("TestCertificates: cannot write " + path);
    }
    std::fclose(file);
}

} // namespace

TlsIdentity::~TlsIdentity() {
    X509_free(mCertificate);
    EVP_PKEY_free(mKey);
}

// The authority comes first, as its certificate and key sign the server's. Each TlsIdentity takes
// over its key, and authorityKey stays usable because mAuthority keeps it alive.
TestCertificates::TestCertificates(const std::string& folder) {
    EVP_PKEY* authorityKey = makeKey();
    mAuthority.reset(new TlsIdentity(
        makeCertificate("Test Authority", authorityKey, nullptr, nullptr, true, 1), authorityKey));
    EVP_PKEY* serverKey = makeKey();
    mSignedServer.reset(new TlsIdentity(
        makeCertificate("127.0.0.1", serverKey, mAuthority->certificate(), authorityKey, false, 2),
        serverKey));
    EVP_PKEY* selfKey = makeKey();
    // With no issuer this one does not chain to the authority, so a client trusting only
    // authority.pem refuses it.
    mSelfSignedServer.reset(new TlsIdentity(
        makeCertificate("127.0.0.1", selfKey, nullptr, nullptr, false, 3), selfKey));
    mAuthorityFile = folder + "/authority.pem";
    writePem(mAuthorityFile, mAuthority->certificate());
}
