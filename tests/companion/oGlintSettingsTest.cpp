// Settings defaults, the autostart entry and the remembered login.
#include "oGlintApplication.h"
#include "oGlintSettings.h"
#include "testCompanion.h"

#include <QSignalSpy>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {
// Checks the settings store from the outside: its defaults, the files it writes, the signal it
// reports with and the addresses it builds. Files are read back as raw bytes, so the tests see
// what is really on disk. The login tests replace the keyring with a map they own and follow a
// login in two steps: rememberFormLogin() takes the submitted fields, and commitRememberedLogin()
// stores them. User names end up in the settings file, passwords only in the map.
QByteArray fileText(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Puts a store over the caller's map into the shared settings object, so that a test can read, and
// also empty, the keyring behind the settings' back.
oGlintSettings* settingsWithKeyring(QMap<QString, QString>* keyring) {
    oGlintSettings* settings = oGlintApplication::settings();
    settings->setCredentialStore(std::make_unique<MemoryCredentialStore>(keyring));
    return settings;
}

// Builds the address a submitted login form leads to. The query is passed still percent-encoded,
// so an encoded & inside a password does not split the field.
QUrl submittedForm(const QString& query) {
    QUrl url("https://glint.test/user/c/glint_login");
    url.setQuery(query);
    return url;
}
}  // namespace

TEST(oGlintSettings, FirstUseWritesDefaultsAndTheAutostartEntry) {
    oGlintSettings* settings = oGlintApplication::settings();
    // Writes pending values to disk before the file and the autostart entry are looked at.
    settings->sync();
    EXPECT_TRUE(settings->value("StartWithWindows").toBool());
    EXPECT_TRUE(settings->value("ShowDidadoInfoOnStart").toBool());
    EXPECT_TRUE(settings->value("AlertOnBreakingNews").toBool());
    EXPECT_FALSE(settings->hasRememberedLogin());
    EXPECT_EQ(settings->fileName(), testHome() + "/config/Orbly/Orbly Glint.conf");

    EXPECT_EQ(oGlintSettings::runEntryPath(), testHome() + "/config/autostart/Orbly Glint.desktop");
    const QByteArray entry = fileText(oGlintSettings::runEntryPath());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n")) << entry.constData();
    // The line breaks on both sides make this match a whole line, not part of a longer one.
    EXPECT_TRUE(entry.contains("\nName=Orbly Glint\n"));
    // The program path is in quotes, which keeps a path with spaces together as one word of the
    // command.
    EXPECT_TRUE(entry.contains("\nExec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\"\n"));
}

TEST(oGlintSettings, StartOnBootRemovesAndRestoresTheEntryAndReportsTheStoredValue) {
    oGlintSettings* settings = oGlintApplication::settings();
    // The signal carries the stored value on every call, so off and then on gives two reports,
    // false and true. The count is asserted before the reports are indexed.
    QSignalSpy reported(settings, &oGlintSettings::setStartOnBootChecked);
    settings->setStartOnBoot(false);
    EXPECT_FALSE(QFile::exists(oGlintSettings::runEntryPath()));
    EXPECT_FALSE(settings->value("StartWithWindows").toBool());
    settings->setStartOnBoot(true);
    EXPECT_TRUE(QFile::exists(oGlintSettings::runEntryPath()));
    ASSERT_EQ(reported.size(), 2);
    EXPECT_FALSE(reported[0][0].toBool());
    EXPECT_TRUE(reported[1][0].toBool());
}

TEST(oGlintSettings, RememberMeOffForgetsAtOnce) {
    QMap<QString, QString> keyring;
    oGlintSettings* settings = settingsWithKeyring(&keyring);
    // Four ways of saying no: an empty value, 0, FALSE in capitals, and no remember_me field at
    // all. Each round first stores a login again, so there is something to forget.
    for (const char* off : {"remember_me=", "remember_me=0", "remember_me=FALSE", "x=1"}) {
        settings->rememberFormLogin(submittedForm("username=ann&password=pw&remember_me=1"));
        settings->commitRememberedLogin();
        ASSERT_TRUE(settings->hasRememberedLogin());
        // Forgetting does not wait for the commit: the user name and the keyring entry are gone as
        // soon as this returns.
        settings->rememberFormLogin(submittedForm(QString("username=ann&password=pw&") + off));
        EXPECT_FALSE(settings->hasRememberedLogin()) << off;
        EXPECT_TRUE(keyring.isEmpty()) << off;
        // Nothing is pending any more: a later verdict stores nothing.
        settings->commitRememberedLogin();
        EXPECT_FALSE(settings->hasRememberedLogin()) << off;
    }
}

TEST(oGlintSettings, RememberedPasswordLivesOnlyInTheKeyring) {
    QMap<QString, QString> keyring;
    oGlintSettings* settings = settingsWithKeyring(&keyring);
    // The fields are decoded before they are stored: %20 becomes a space, %26 an &, %3D an = and
    // %2B a +, which gives "ann b" and "s&cret=+1".
    settings->rememberFormLogin(submittedForm("username=ann%20b&password=s%26cret%3D%2B1&remember_me=on"));
    EXPECT_FALSE(settings->hasRememberedLogin());  // only after the site's verdict
    settings->commitRememberedLogin();
    settings->sync();
    EXPECT_TRUE(settings->hasRememberedLogin());
    EXPECT_EQ(keyring.value("ann b"), "s&cret=+1");
    // Read back from the file by a second reader: the user name is there, the password nowhere.
    QSettings file(settings->fileName(), QSettings::IniFormat);
    EXPECT_EQ(file.value("LoginDetails").toMap().value("username").toString(), "ann b");
    // Searches for "cret" because it holds only letters and so is not changed by the escaping of &
    // or =. A map gives an empty string as text, so its items are looked at one by one.
    for (const QString& key : file.allKeys()) {
        const QVariant value = file.value(key);
        EXPECT_FALSE(value.toString().contains("cret")) << qPrintable(key);
        for (const QVariant& item : value.toMap())
            EXPECT_FALSE(item.toString().contains("cret")) << qPrintable(key);
    }
    EXPECT_FALSE(fileText(settings->fileName()).contains("cret"));

    // The body is encoded again, so the & in the password cannot start a new field, and
    // remember_me is not part of it.
    EXPECT_EQ(settings->rememberedLoginBody(), QByteArray("username=ann%20b&password=s%26cret%3D%2B1"));
    settings->forgetLogin();
    EXPECT_FALSE(settings->hasRememberedLogin());
    EXPECT_TRUE(keyring.isEmpty());
}

TEST(oGlintSettings, APasswordMissingFromTheKeyringMeansNoRememberedLogin) {
    QMap<QString, QString> keyring;
    oGlintSettings* settings = settingsWithKeyring(&keyring);
    settings->rememberFormLogin(submittedForm("username=ann&password=pw&remember_me=1"));
    settings->commitRememberedLogin();
    // Takes the password away while the user name is still in the settings. Asking for the body
    // then gives an empty one, and afterwards no login counts as remembered.
    keyring.clear();
    EXPECT_TRUE(settings->rememberedLoginBody().isEmpty());
    EXPECT_FALSE(settings->hasRememberedLogin());
}

TEST(oGlintSettings, PagesLieOnTheConfiguredSites) {
    oGlintSettings* settings = oGlintApplication::settings();
    // Checked before the addresses are overridden below, so this one comes from the default site.
    EXPECT_EQ(settings->pageUrl(oGlintSettings::LoginPage), QUrl("https://www.orbly.com/user/c/glint_login"));
    settings->setValue("SiteAddress", "http://127.0.0.1:8080");
    settings->setValue("SecureSiteAddress", "https://secure.test");
    EXPECT_EQ(settings->pageUrl(oGlintSettings::NewsPage), QUrl("http://127.0.0.1:8080/user/glint/news"));
    // The account page follows SecureSiteAddress, while the news, information and notifications
    // pages follow SiteAddress; a port in the address is kept.
    EXPECT_EQ(settings->pageUrl(oGlintSettings::AccountPage), QUrl("https://secure.test/app/account"));
    EXPECT_EQ(settings->pageUrl(oGlintSettings::OnlineInformationPage), QUrl("http://127.0.0.1:8080/user/glint/"));
    EXPECT_EQ(settings->pageUrl(oGlintSettings::NotificationsPage),
              QUrl("http://127.0.0.1:8080/user/glint/notifications"));
}
