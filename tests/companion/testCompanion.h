// Shared pieces of the companion tests.
#pragma once

#include "oGlintCredentialStore.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>

// The temporary folder holding this test program's config, cache and runtime folders.
QString testHome();

// A keyring of the test's own, in memory.
class MemoryCredentialStore : public oGlintCredentialStore {
public:
    explicit MemoryCredentialStore(QMap<QString, QString>* entries) : mEntries(entries) {}
    bool writePassword(const QString& userName, const QString& password) override {
        (*mEntries)[userName] = password;
        return true;
    }
    bool readPassword(const QString& userName, QString* password) override {
        if (!mEntries->contains(userName))
            return false;
        *password = mEntries->value(userName);
        return true;
    }
    void removePassword(const QString& userName) override { mEntries->remove(userName); }

private:
    QMap<QString, QString>* mEntries;
};
