// Slide animation, page-driven show/hide/resize/title, and retries of a failed page load.
#include "oGlintNotificationsDialog.h"

#include "companionResources.h"
#include "oGlintApplication.h"
#include "oGlintSettings.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

// Connects the notifications page to a small sliding dialog. Page scripts call the manager's
// slots, the manager turns each call into a signal, and the dialog responds by showing, sliding
// away, resizing or changing its title. showEvent() and startClosing() set the direction and start
// the timer, animateDialog() moves the window on each tick, and animationFinished() ends the
// slide. The page is first loaded from the constructor, and onLoadFinished() repeats loads that
// fail.
oGlintNotificationManager::oGlintNotificationManager(QWebView* webView)
    : QObject(webView), mWebView(webView) {
    connect(mWebView->page()->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this,
            &oGlintNotificationManager::exposeToWebview);
}

void oGlintNotificationManager::showNotification() {
    emit showNotificationDialog();
}

void oGlintNotificationManager::hideNotification() {
    emit hideNotificationDialog();
}

void oGlintNotificationManager::resizeTo(int x, int y) {
    emit resizeNotificationDialog(x, y);
}

void oGlintNotificationManager::setNotificationTitle(const QString& dialogTitle) {
    emit setNotificationDialogTitle(dialogTitle);
}

void oGlintNotificationManager::setNotificationTitle() {
    emit setNotificationDialogTitle("oGlint Notification");
}

void oGlintNotificationManager::exposeToWebview() {
    // Each new document starts with a cleared window object, so the manager has to be added again
    // every time. Pages outside the configured sites and the program's own pages do not get it.
    QWebFrame* frame = mWebView->page()->mainFrame();
    if (oGlintApplication::settings()->isServicePage(frame->url()))
        frame->addToJavaScriptWindowObject("notificationManager", this);
}

oGlintNotificationsDialog::oGlintNotificationsDialog(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint) {
    loadCompanionResources();
    setObjectName("oGlintNotificationsDialog");
    setModal(false);
    resize(320, 240);
    setWindowTitle("Glint Notification");
    QGridLayout* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mWebView = new QWebView(this);
    mWebView->setObjectName("webView");
    mWebView->setUrl(QUrl("about:blank"));
    layout->addWidget(mWebView, 0, 0);

    // The manager is a child of the view, so deleting the view in the destructor frees it as well.
    mManager = new oGlintNotificationManager(mWebView);
    connect(mManager, &oGlintNotificationManager::showNotificationDialog, this, &QDialog::show);
    connect(mManager, &oGlintNotificationManager::hideNotificationDialog, this,
            &oGlintNotificationsDialog::startClosing);
    connect(mManager, &oGlintNotificationManager::resizeNotificationDialog, this,
            &oGlintNotificationsDialog::resizeNotificationDialog);
    connect(mManager, qOverload<const QString&>(&oGlintNotificationManager::setNotificationDialogTitle),
            this, &QWidget::setWindowTitle);
    connect(mManager, qOverload<>(&oGlintNotificationManager::setNotificationDialogTitle), this,
            [this] { setWindowTitle(QString()); });

    mAnimationTimer = new QTimer(this);
    connect(mAnimationTimer, &QTimer::timeout, this, &oGlintNotificationsDialog::animateDialog);
    prepareAnimation();
    connect(mWebView, &QWebView::loadFinished, this, &oGlintNotificationsDialog::onLoadFinished);
    mRetryCount = 0;
    loadNotificationsWebpage();
}

// The web view goes first: its last signals must not reach a half-destroyed dialog.
oGlintNotificationsDialog::~oGlintNotificationsDialog() {
    mWebView->disconnect(this);
    delete mWebView;
}

void oGlintNotificationsDialog::resizeNotificationDialog(int x, int y) {
    // Here x and y are the new width and height, and the position stays. mX and mStep keep their
    // values until prepareAnimation() runs at the next show.
    setGeometry(geometry().x(), geometry().y(), x, y);
}

void oGlintNotificationsDialog::startClosing() {
    mOpening = false;
    mAnimationTimer->start(TickMs);
}

// Pop-ups lower than 60 pixels still move one pixel per tick, so every slide ends.
void oGlintNotificationsDialog::prepareAnimation() {
    // A height of 240 gives a step of 4, while a height of 100 gives 1.
    mStep = qMax(1, height() / 60);
    mTravelled = 0;
    QScreen* screen = QGuiApplication::primaryScreen();
    // On a single 1920x1080 screen without panels, a 320 pixel wide dialog gets mX = 1919 - 320 -
    // 8 = 1591 and mY = 1080, just below the visible area.
    mX = screen->availableGeometry().right() - width() - 8;
    mY = screen->virtualSize().height();
}

void oGlintNotificationsDialog::showEvent(QShowEvent* event) {
    mOpening = true;
    prepareAnimation();
    mAnimationTimer->start(TickMs);
    event->accept();
}

void oGlintNotificationsDialog::closeEvent(QCloseEvent* event) {
    // Stops a slide under way so that its ticks no longer move the closed dialog; the next
    // showEvent() starts from fresh values.
    if (mAnimationTimer->isActive())
        mAnimationTimer->stop();
    event->accept();
}

void oGlintNotificationsDialog::animateDialog() {
    mY += mOpening ? -mStep : mStep;
    mTravelled += mStep;
    move(mX, mY);
    // Uses the current height, so a resize during the slide changes its length. At height 240 and
    // step 4 the slide ends on tick 60, after about one second.
    if (mTravelled > height() - 1)
        animationFinished();
}

void oGlintNotificationsDialog::animationFinished() {
    mAnimationTimer->stop();
    mTravelled = 0;
    // Only a downward slide hides the dialog; after an upward one it stays, with mTravelled back
    // at 0 for the closing slide.
    if (isVisible() && !mOpening)
        hide();
}

void oGlintNotificationsDialog::loadNotificationsWebpage() {
    mWebView->load(oGlintApplication::settings()->pageUrl(oGlintSettings::NotificationsPage));
}

void oGlintNotificationsDialog::onLoadFinished(bool ok) {
    // The counter is not reset by a success, so the dialog makes at most ten retries in its
    // lifetime. After that a failed page stays as it is.
    if (ok || mRetryCount >= MaxRetries)
        return;
    QTimer::singleShot(RetryDelayMs, this, &oGlintNotificationsDialog::loadNotificationsWebpage);
    ++mRetryCount;
}
