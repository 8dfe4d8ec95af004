// Certificates made afresh for one test: an authority, a server certificate for
// 127.0.0.1 that it signs, and a self-signed one for the same address.
#pragma once

#include <memory>
#include <string>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

// A certificate with its private key, owned.
class TlsIdentity {
public:
    TlsIdentity(X509* certificate, EVP_PKEY* key) : mCertificate(certificate), mKey(key) {}
    ~TlsIdentity();
    TlsIdentity(const TlsIdentity&) = delete;
    TlsIdentity& operator=(const TlsIdentity&) = delete;

    X509* certificate() const { return mCertificate; }
    EVP_PKEY* key() const { return mKey; }

private:
    X509* mCertificate;
    EVP_PKEY* mKey;
};

class TestCertificates {
public:
    // Writes the authority's certificate as PEM into the folder.
    explicit TestCertificates(const std::string& folder);

    const TlsIdentity& signedServer() const { return *mSignedServer; }
    const TlsIdentity& selfSignedServer() const { return *mSelfSignedServer; }
    const std::string& authorityFile() const { return mAuthorityFile; }

private:
    std::unique_ptr<TlsIdentity> mAuthority;
    std::unique_ptr<TlsIdentity> mSignedServer;
    std::unique_ptr<TlsIdentity> mSelfSignedServer;
    std::string mAuthorityFile;
};
