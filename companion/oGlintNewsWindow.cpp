// Conditional polling of the news page: fresh answers pop the dialog up, answers served from
// the disk cache after a not-modified reply do not.
#include "oGlintNewsWindow.h"

#include "companionResources.h"
#include "oGlintApplication.h"
#include "oGlintMainWindow.h"
#include "oGlintSettings.h"

#include <QAbstractNetworkCache>
#include <QCheckBox>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebPage>
#include <QWebView>

namespace {
// Polls the news page on a timer and opens the dialog when an answer came from the site rather
// than from the cache. checkForNews() sends the request, onNetworkRequestFinished() picks out its
// answer, judgeReply() sets mNewNews, and setContent() then makes the view emit loadFinished, on
// which onWebPageLoadFinished() shows the dialog. mLastModified carries the page's date from one
// answer to the next request. Without a cache no request is sent and the timer is merely
// restarted.
const char* const HttpDatePattern = "ddd, d MMM yyyy hh:mm:ss";

bool alertOnBreakingNews() {
    return oGlintApplication::settings()->value("AlertOnBreakingNews").toBool();
}
}  // namespace

oGlintNewsWindow::oGlintNewsWindow(QNetworkDiskCache* diskCache)
    : QDialog(nullptr, Qt::WindowTitleHint | Qt::WindowSystemMenuHint) {
    buildForm();
    mPollTimer = new QTimer(this);
    connect(mPollTimer, &QTimer::timeout, this, &oGlintNewsWindow::checkForNews);
    connect(mWebView, &QWebView::loadFinished, this, &oGlintNewsWindow::onWebPageLoadFinished);
    connect(mDontAlertNews, &QCheckBox::toggled, this, &oGlintNewsWindow::onChangeAlertOnBreakingNews);
    QNetworkAccessManager* network = mWebView->page()->networkAccessManager();
    connect(network, &QNetworkAccessManager::finished, this, &oGlintNewsWindow::onNetworkRequestFinished);

    mWebView->page()->setLinkDelegationPolicy(QWebPage::DelegateExternalLinks);
    connect(mWebView, &QWebView::linkClicked, this, &oGlintNewsWindow::linkClicked);
    mWebView->setAcceptDrops(false);
    mWebView->setContextMenuPolicy(Qt::NoContextMenu);

    mNewNews = false;
    if (diskCache) {
        // The access manager takes ownership of the cache, which is therefore destroyed along with
        // it.
        network->setCache(diskCache);
        qDebug("oGlintNewsWindow: Cache location \"%s\"", qPrintable(diskCache->cacheDirectory()));
        // Picks up the date kept in the cache from an earlier run, so that even the first poll can
        // be conditional.
        mLastModified = diskCache->metaData(newsUrl()).lastModified();
    }
    // The zero interval fires as soon as the event loop runs; checkForNews() then restarts the
    // timer with PollIntervalMs, without which it would fire continuously.
    if (alertOnBreakingNews())
        mPollTimer->start(0);
}

// The web view goes first: its last signals must not reach a half-destroyed window.
oGlintNewsWindow::~oGlintNewsWindow() {
    // The access manager reports through its own signal, so cutting the view's connections alone
    // would leave onNetworkRequestFinished() reachable during the teardown.
    mWebView->page()->networkAccessManager()->disconnect(this);
    mWebView->disconnect(this);
    delete mWebView;
}

void oGlintNewsWindow::buildForm() {
    loadCompanionResources();
    setObjectName("oGlintNewsWindow");
    setWindowTitle("Orbly Latest News");
    setWindowIcon(QIcon(":/images/app.ico"));
    resize(240, 320);
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    mWebView = new QWebView(this);
    mWebView->setObjectName("webView");
    mWebView->setUrl(QUrl("about:blank"));
    layout->addWidget(mWebView);
    mDontAlertNews = new QCheckBox("Don't show this again", this);
    mDontAlertNews->setObjectName("dontAlertNews");
    mDontAlertNews->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(mDontAlertNews);
}

QUrl oGlintNewsWindow::newsUrl() const {
    return oGlintApplication::settings()->pageUrl(oGlintSettings::NewsPage);
}

void oGlintNewsWindow::show(bool doRefresh) {
    // Without the blocker, setChecked() could raise toggled and run onChangeAlertOnBreakingNews(),
    // writing the setting merely because the dialog was opened.
    const QSignalBlocker quiet(mDontAlertNews);
    mDontAlertNews->setChecked(!alertOnBreakingNews());
    if (doRefresh)
        checkForNews();
    setVisible(true);
}

void oGlintNewsWindow::show() {
    show(true);
}

void oGlintNewsWindow::checkForNews() {
    QAbstractNetworkCache* cache = mWebView->page()->networkAccessManager()->cache();
    if (cache) {
        qDebug("oGlintNewsWindow: Cache Last Modified: %s, Cache expires: %s, NOW: %s",
               qPrintable(mLastModified.toString(Qt::ISODate)),
               qPrintable(cache->metaData(newsUrl()).expirationDate().toString(Qt::ISODate)),
               qPrintable(QDateTime::currentDateTimeUtc().toString(Qt::ISODate)));
        QNetworkRequest request(newsUrl());
        if (mLastModified.isValid()) {
            // HTTP dates use English day and month names, hence the C locale instead of the
            // user's.
            const QString date = QLocale::c().toString(mLastModified, HttpDatePattern);
            request.setRawHeader("If-Modified-Since", QString("%1 GMT").arg(date).toLatin1());
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                 QNetworkRequest::PreferNetwork);
        }
        // The view itself would turn a second load of its own address into a reload that
        // drops the conditional header, so the poll goes through its access manager and the
        // answer is shown by the view.
        mPollReply = mWebView->page()->networkAccessManager()->get(request);
    }
    // Counts the next 10000 ms from this check, including one asked for by show().
    mPollTimer->start(PollIntervalMs);
}

void oGlintNewsWindow::onWebPageLoadFinished(bool loadSuccess) {
    // Clearing the flag makes one fresh answer open the dialog once. After a failed load it stays
    // set, so the next successful load still opens the dialog.
    if (loadSuccess && mNewNews) {
        show(false);
        mNewNews = false;
    }
}

void oGlintNewsWindow::onNetworkRequestFinished(QNetworkReply* reply) {
    // The manager signals the end of the page's own requests too, such as images and scripts, so
    // the poll is recognised by its pointer. Its reply belongs to this window, and deleteLater()
    // keeps it readable until this slot is done. A request the page itself made for the news
    // address is judged as well, but its body is left to the page.
    const bool ours = reply == mPollReply;
    if (ours) {
        mPollReply = nullptr;
        reply->deleteLater();
    }
    if (reply->url() != newsUrl())
        return;
    if (ours && reply->error() != QNetworkReply::NoError) {
        qDebug("oGlintNewsWindow: the news page did not load");
        return;
    }
    judgeReply(reply);
    if (ours)
        mWebView->setContent(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toString(),
                             newsUrl());
}

void oGlintNewsWindow::judgeReply(QNetworkReply* reply) {
    QAbstractNetworkCache* cache = mWebView->page()->networkAccessManager()->cache();
    const QDateTime replyLastModified = reply->header(QNetworkRequest::LastModifiedHeader).toDateTime();
    // After a not-modified reply Qt serves the body from the cache and sets this attribute.
    // mNewNews is left alone, so the content is refreshed without opening the dialog.
    if (reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool()) {
        qDebug("oGlintNewsWindow: CACHE HIT. Refreshing lastModifiedTime()");
        if (cache) {
            QNetworkCacheMetaData record = cache->metaData(newsUrl());
            record.setLastModified(replyLastModified);
            cache->updateMetaData(record);
        }
        return;
    }
    qDebug("oGlintNewsWindow: NOT A CACHE HIT. From website");
    if (cache) {
        const QNetworkCacheMetaData record = cache->metaData(newsUrl());
        qDebug("oGlintNewsWindow: FROM CACHE: %s %s",
               qPrintable(record.lastModified().toString(Qt::ISODate)),
               qPrintable(record.expirationDate().toString(Qt::ISODate)));
        if (record.lastModified().isValid() && record.lastModified() == replyLastModified)
            qDebug("oGlintNewsWindow: Removing it!");
    }
    // Set before the header check, so an answer without Last-Modified still counts as news;
    // mLastModified then keeps its former value.
    mNewNews = true;

    const bool hasHeader = reply->hasRawHeader("Last-Modified");
    qDebug("oGlintNewsWindow: has Last-Modified Header %s", hasHeader ? "true" : "false");
    if (!hasHeader)
        return;
    QString text = QString::fromLatin1(reply->rawHeader("Last-Modified"));
    // Drops the four characters of " GMT", which the pattern does not cover. The parsed value is
    // then labelled UTC without shifting its clock time.
    text.chop(4);
    mLastModified = QLocale::c().toDateTime(text, HttpDatePattern);
    mLastModified.setTimeSpec(Qt::UTC);
}

void oGlintNewsWindow::linkClicked(const QUrl& link) {
    openInDesktopBrowser(link);
}

void oGlintNewsWindow::onChangeAlertOnBreakingNews() {
    oGlintSettings* settings = oGlintApplication::settings();
    // The box is worded negatively: ticking it stores false and stops the timer, clearing it
    // stores true and starts the timer again.
    settings->setValue("AlertOnBreakingNews", !mDontAlertNews->isChecked());
    if (alertOnBreakingNews())
        mPollTimer->start(PollIntervalMs);
    else
        mPollTimer->stop();
    // The box is set again from the stored value; blocking its signals keeps that from re-entering
    // this slot.
    const QSignalBlocker quiet(mDontAlertNews);
    mDontAlertNews->setChecked(!alertOnBreakingNews());
}
