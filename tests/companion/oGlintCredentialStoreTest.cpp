// The keyring store without a desktop session: it refuses, and nothing falls back to a file.
#include "oGlintCredentialStore.h"
#include "testCompanion.h"

#include <QDirIterator>
#include <gtest/gtest.h>

TEST(oGlintCredentialStore, WithoutAKeyringNothingIsStored) {
    // A session bus that does not exist, so no real keyring is reached.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + testHome().toLocal8Bit() + "/no-bus");
    std::unique_ptr<oGlintCredentialStore> store = makeKeyringCredentialStore("Orbly Glint");
    EXPECT_FALSE(store->writePassword("ann", "s3cret-in-clear"));
    QString password;
    EXPECT_FALSE(store->readPassword("ann", &password));
    EXPECT_TRUE(password.isEmpty());
    for (QDirIterator files(testHome(), QDir::Files, QDirIterator::Subdirectories); files.hasNext();) {
        QFile file(files.next());
        file.open(QIODevice::ReadOnly);
        EXPECT_FALSE(file.readAll().contains("s3cret-in-clear")) << qPrintable(file.fileName());
    }
}
