// The companion's stored preferences, its start-with-the-computer entry, the page addresses
// and the remembered login.
#pragma once

#include "oGlintCredentialStore.h"

#include <QMap>
#include <QSettings>
#include <QUrl>
#include <memory>

class oGlintSettings : public QSettings {
    Q_OBJECT
public:
    enum Page { LoginPage, OnlineInformationPage, NewsPage, AccountPage, NotificationsPage };

    explicit oGlintSettings(QObject* parent = nullptr);
    ~oGlintSettings() override;

    bool showDidadoInfoOnStart() const;
    // The address of one of the site's pages: its fixed path on the configured site.
    QUrl pageUrl(Page page) const;
    // True for pages of the configured sites and the program's own pages, the only ones
    // whose scripts may drive the program.
    bool isServicePage(const QUrl& address) const;

    bool hasRememberedLogin() const;
    void rememberFormLogin(const QUrl& submitted);
    void commitRememberedLogin();
    void forgetLogin();
    // The form body replaying the remembered login; empty (and the login forgotten) when the
    // password cannot be read back.
    QByteArray rememberedLoginBody();

    void setCredentialStore(std::unique_ptr<oGlintCredentialStore> store);
    // The XDG autostart file that starts the program at log-on.
    static QString runEntryPath();

signals:
    void setStartOnBootChecked(bool checked);

public slots:
    void setStartOnBoot(bool enable);

private:
    void writeRunEntry(bool enable);
    QString rememberedUserName() const;

    QMap<QString, QString> mPendingLogin;
    std::unique_ptr<oGlintCredentialStore> mCredentials;
};
