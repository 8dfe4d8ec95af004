// Where a remembered login's password lives: the user's keyring, never the settings file.
#pragma once

#include <QString>
#include <memory>

class oGlintCredentialStore {
public:
    virtual ~oGlintCredentialStore() = default;
    virtual bool writePassword(const QString& userName, const QString& password) = 0;
    virtual bool readPassword(const QString& userName, QString* password) = 0;
    virtual void removePassword(const QString& userName) = 0;
};

// The keyring of the desktop session (Secret Service or KWallet), entries named after the
// application and the user name.
std::unique_ptr<oGlintCredentialStore> makeKeyringCredentialStore(const QString& applicationName);
