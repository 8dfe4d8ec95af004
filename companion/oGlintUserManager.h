// Signs the user in on the web site inside the main window's web view and remembers the
// login when asked to; page scripts reach it as "userManager".
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QWebView;

class oGlintUserManager : public QObject {
    Q_OBJECT
public:
    oGlintUserManager(QObject* parent, QWebView* webView);

signals:
    void loginSuccess();

public slots:
    void doLogin(const QString& loginError);
    void doLogin();

private slots:
    void onLoadFinished(bool ok);
    void exposeToWebview();

private:
    friend class oGlintSignInPage;
    // A login form submitted to the login page; false for any other address.
    bool isSubmittedLoginForm(const QUrl& address) const;
    void postSubmittedForm(const QUrl& address);
    QUrl loginUrl() const;
    void postToLogin(const QByteArray& body);
    void showUnavailablePage();
    void judgeVerdict();

    QWebView* mWebView;
};
