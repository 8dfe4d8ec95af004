// Start-up order of the companion's objects and the saving of window geometry.
#include "oGlintApplication.h"

#include "oGlintMainWindow.h"
#include "oGlintNotificationsDialog.h"
#include "oGlintSettings.h"
#include "oGlintSettingsWindow.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QStandardPaths>
#include <QWebPage>
#include <QWebView>

#ifndef GLINT_ORGANIZATION_DOMAIN
// Builds the companion's windows, restores their layout and saves it again on quitting. The
// constructor does the set-up unless another instance is already running, and connects the quit
// signal to saveSettings and the message signal to showMainWindow. Both directions use one
// settings object, made on first use, and the same key functions, so that what is saved is found
// at the next start.
#define GLINT_ORGANIZATION_DOMAIN "orbly.com"
#endif

namespace {
oGlintSettings* gSettings = nullptr;

// A window named "main" is stored under "main/geometry", so windows need distinct object names or
// they would overwrite each other's layout.
QString geometryKey(const QWidget* window) {
    return QString("%1/geometry").arg(window->objectName());
}

QString windowStateKey(const QWidget* window) {
    return QString("%1/windowState").arg(window->objectName());
}
}  // namespace

oGlintApplication::oGlintApplication(int& argc, char** argv)
    : oSingleApplication("Orbly Glint", argc, argv) {
    // The names are set before the cache folder is looked up, because Qt builds that path from
    // them.
    setOrganizationName("Orbly");
    setOrganizationDomain(GLINT_ORGANIZATION_DOMAIN);
    setApplicationName("Orbly Glint");
    // A second instance makes no windows, cache or connections; main uses it to send a message and
    // then exits.
    if (isRunning())
        return;

    mDiskCache = new QNetworkDiskCache(this);
    mDiskCache->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));

    mMainWindow = new oGlintMainWindow();
    mMainWindow->webView()->page()->networkAccessManager()->setCache(mDiskCache);
    // The cache belongs to the application, not to the access manager that adopted it.
    mDiskCache->setParent(this);
    mNotificationsDialog = new oGlintNotificationsDialog();
    mSettingsWindow = new oGlintSettingsWindow();

    oGlintSettings* store = settings();
    // On a first start there is no stored value, so the array is empty and Qt leaves the window as
    // it is.
    mMainWindow->restoreGeometry(store->value(geometryKey(mMainWindow)).toByteArray());
    mMainWindow->restoreState(store->value(windowStateKey(mMainWindow)).toByteArray());
    mSettingsWindow->restoreGeometry(store->value(geometryKey(mSettingsWindow)).toByteArray());

    // This signal comes before the destructor runs, while the windows still exist and can report
    // their geometry.
    connect(this, &QCoreApplication::aboutToQuit, this, &oGlintApplication::saveSettings);
    connect(this, &oSingleApplication::messageReceived, this, &oGlintApplication::showMainWindow);
}

oGlintApplication::~oGlintApplication() {
    delete mNotificationsDialog;
    delete mSettingsWindow;
    delete gSettings;
    // Cleared so that settings() cannot hand out the deleted object.
    gSettings = nullptr;
    delete mMainWindow;
}

oGlintSettings* oGlintApplication::settings() {
    if (!gSettings)
        gSettings = new oGlintSettings(QCoreApplication::instance());
    return gSettings;
}

void oGlintApplication::showMainWindow() {
    mMainWindow->setVisible(true);
    mMainWindow->raise();
    mMainWindow->activateWindow();
}

void oGlintApplication::showNewsWindow() {}

void oGlintApplication::showSettingsWindow() {
    mSettingsWindow->show();
    mSettingsWindow->raise();
    mSettingsWindow->activateWindow();
}

void oGlintApplication::showNotification() {
    mNotificationsDialog->setVisible(true);
}

void oGlintApplication::saveSettings() {
    oGlintSettings* store = settings();
    store->setValue(geometryKey(mMainWindow), mMainWindow->saveGeometry());
    // The version 0 matches the default that restoreState uses; with a different number Qt would
    // refuse the saved state.
    store->setValue(windowStateKey(mMainWindow), mMainWindow->saveState(0));
    store->setValue(geometryKey(mSettingsWindow), mSettingsWindow->saveGeometry());
    store->sync();
}
