// The companion's application object: one per user, owner of every long-lived window.
#pragma once

#include "oSingleApplication.h"

class QNetworkDiskCache;
class oGlintMainWindow;
class oGlintNotificationsDialog;
class oGlintSettings;
class oGlintSettingsWindow;

class oGlintApplication : public oSingleApplication {
    Q_OBJECT
public:
    oGlintApplication(int& argc, char** argv);
    ~oGlintApplication() override;

    // The one settings store of the process, created on first use.
    static oGlintSettings* settings();

public slots:
    void showMainWindow();
    void showNewsWindow();
    void showSettingsWindow();
    void showNotification();

private slots:
    void saveSettings();

private:
    oGlintMainWindow* mMainWindow = nullptr;
    oGlintSettingsWindow* mSettingsWindow = nullptr;
    oGlintNotificationsDialog* mNotificationsDialog = nullptr;
    QNetworkDiskCache* mDiskCache = nullptr;
};
