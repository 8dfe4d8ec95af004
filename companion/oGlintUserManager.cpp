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

// The site's login form sends its fields as a query; the page hands such a submission to the
// user manager, so that the password goes to the site only in the body of a post and never
// into an address, the history or the disk cache.
class oGlintSignInPage : public QWebPage {
public:
    oGlintSignInPage(QObject* parent, oGlintUserManager* manager) : QWebPage(parent), mManager(manager) {}

protected:
    bool acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request,
                                 NavigationType type) override {
        const bool submitted = type == NavigationTypeFormSubmitted || type == NavigationTypeFormResubmitted;
        if (frame != mainFrame() || !submitted || !mManager->isSubmittedLoginForm(request.url()))
            return QWebPage::acceptNavigationRequest(frame, request, type);
        mManager->postSubmittedForm(request.url());
        return false;
    }

private:
    oGlintUserManager* mManager;
};

oGlintUserManager::oGlintUserManager(QObject* parent, QWebView* webView)
    : QObject(parent), mWebView(webView) {
    mWebView->setPage(new oGlintSignInPage(mWebView, this));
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
    if (QUrlQuery(address).queryItemValue("error").isEmpty())
        postSubmittedForm(address);
}

bool oGlintUserManager::isSubmittedLoginForm(const QUrl& address) const {
    return address.hasQuery() && QUrlQuery(address).queryItemValue("error").isEmpty() &&
           address.adjusted(QUrl::RemoveQuery) == loginUrl().adjusted(QUrl::RemoveQuery);
}

// A submitted login form: its fields go to the site as a form post, without remember_me.
void oGlintUserManager::postSubmittedForm(const QUrl& address) {
    oGlintApplication::settings()->rememberFormLogin(address);
    QUrlQuery query(address);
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
    // The masthead comes from the configured site, whose address the page cannot know.
    const QUrl site = oGlintApplication::settings()->pageUrl(oGlintSettings::OnlineInformationPage);
    QString html = QString::fromLatin1(bytes);
    html.replace("{site}", site.adjusted(QUrl::RemovePath).toString(QUrl::FullyEncoded).toHtmlEscaped());
    mWebView->setHtml(html, QUrl());
}

void oGlintUserManager::exposeToWebview() {
    QWebFrame* frame = mWebView->page()->mainFrame();
    if (oGlintApplication::settings()->isServicePage(frame->url()))
        frame->addToJavaScriptWindowObject("userManager", this);
}
