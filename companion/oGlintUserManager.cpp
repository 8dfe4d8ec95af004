// The sign-in decision table, run for every finished load of the watched web view.
#include "oGlintUserManager.h"

#include "companionResources.h"
#include "oGlintApplication.h"
#include "oGlintSettings.h"

#include <QFile>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

oGlintUserManager::oGlintUserManager(QObject* parent, QWebView* webView)
    : QObject(parent), mWebView(webView) {
    connect(mWebView, &QWebView::loadFinished, this, &oGlintUserManager::onLoadFinished);
    connect(mWebView->page()->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this,
            &oGlintUserManager::exposeToWebview);
}

QUrl oGlintUserManager::loginUrl() const {
    return oGlintApplication::settings()->pageUrl(oGlintSettings::LoginPage);
}

void oGlintUserManager::doLogin(const QString& loginError) {
    oGlintSettings* settings = oGlintApplication::settings();
    if (settings->hasRememberedLogin()) {
        const QByteArray body = settings->rememberedLoginBody();
        if (!body.isEmpty()) {
            postToLogin(body);
            return;
        }
    }
    QUrl url = loginUrl();
    if (!loginError.isEmpty()) {
        QUrlQuery query;
        query.addQueryItem("error", QString(QUrl::toPercentEncoding(loginError)));
        url.setQuery(query);
    }
    mWebView->load(url);
}

void oGlintUserManager::doLogin() {
    doLogin(QString());
}

// The answer holds the verdict on credentials: it is never kept in the disk cache.
void oGlintUserManager::postToLogin(const QByteArray& body) {
    QNetworkRequest request(loginUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    mWebView->load(request, QNetworkAccessManager::PostOperation, body);
}

void oGlintUserManager::onLoadFinished(bool ok) {
    if (!ok) {
        showUnavailablePage();
        return;
    }
    const QUrl address = mWebView->url();
    if (address.adjusted(QUrl::RemoveQuery) != loginUrl().adjusted(QUrl::RemoveQuery))
        return;
    if (!address.hasQuery()) {
        judgeVerdict();
        return;
    }
    QUrlQuery query(address);
    if (!query.queryItemValue("error").isEmpty())
        return;
    // A submitted login form: its fields go to the site as a form post, without remember_me.
    oGlintApplication::settings()->rememberFormLogin(address);
    query.removeAllQueryItems("remember_me");
    postToLogin(query.query(QUrl::FullyEncoded).toLatin1());
}

void oGlintUserManager::judgeVerdict() {
    static const QRegularExpression verdict("status=(.*)\\serror=(.*)",
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = verdict.match(mWebView->page()->mainFrame()->toPlainText());
    const QString status = match.hasMatch() ? match.captured(1) : QString("Invalid");
    if (status == "False") {
        oGlintApplication::settings()->forgetLogin();
        doLogin(match.captured(2));
    } else if (status == "True") {
        oGlintApplication::settings()->commitRememberedLogin();
        emit loginSuccess();
    }
}

void oGlintUserManager::showUnavailablePage() {
    loadCompanionResources();
    QFile page(":/web/unavailable.html");
    QByteArray bytes;
    if (page.open(QIODevice::ReadOnly))
        bytes = page.readAll();
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    mWebView->setHtml(QString::fromLatin1(bytes), QUrl());
}

void oGlintUserManager::exposeToWebview() {
    mWebView->page()->mainFrame()->addToJavaScriptWindowObject("userManager", this);
}
