// Main window form, web view set-up and the page's polling hooks.
#include "oGlintMainWindow.h"

#include "companionResources.h"
#include "oGlintApplication.h"
#include "oGlintSettings.h"
#include "oGlintTrayIcon.h"
#include "oGlintUserManager.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QGridLayout>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>

// Builds the main window around one web view, starts the login and loads the online information
// page once the login succeeds. The constructor depends on its order: buildForm() creates the view
// that the user manager and the connections use, and loginSuccess is connected before doLogin() so
// that an early success is not lost. Links clicked in the page leave through
// openInDesktopBrowser(). Showing and closing the window resume and pause the page's own polling.
oGlintMainWindow::oGlintMainWindow(QWidget* parent) : QMainWindow(parent) {
    buildForm();
    // Closing the last window must not end the event loop, because the program lives on behind its
    // tray icon.
    QApplication::setQuitOnLastWindowClosed(false);

    mUserManager = new oGlintUserManager(this, mWebView);

    mWebView->settings()->setAttribute(QWebSettings::AutoLoadImages, true);
    mWebView->settings()->setAttribute(QWebSettings::JavascriptEnabled, true);
    // Links to non-local addresses raise linkClicked instead of loading here, while qrc: pages
    // still open inside the view.
    mWebView->page()->setLinkDelegationPolicy(QWebPage::DelegateExternalLinks);
    mWebView->setAcceptDrops(false);
    mWebView->setContextMenuPolicy(Qt::NoContextMenu);
    connect(mWebView, &QWebView::loadProgress, mProgressBar, &QProgressBar::setValue);
    connect(mWebView, &QWebView::loadStarted, mProgressBar, &QWidget::show);
    connect(mWebView, &QWebView::loadFinished, mProgressBar, &QWidget::hide);
    connect(mWebView, &QWebView::linkClicked, this, &oGlintMainWindow::linkClicked);

    mTrayIcon = new oGlintTrayIcon(this);
    if (oGlintApplication::settings()->showDidadoInfoOnStart())
        setVisible(true);
    mTrayIcon->setVisible(true);

    connect(mUserManager, &oGlintUserManager::loginSuccess, this, &oGlintMainWindow::userLoginSuccess);
    mUserManager->doLogin(QString());
}

// The web view goes first, while the window and its user manager can still take its last
// signals.
oGlintMainWindow::~oGlintMainWindow() {
    delete mUserManager;
    // Signals raised while the view is torn down would otherwise reach this window's slots.
    // Deleting the view also takes it out of its parent's children, so the later child clean-up
    // does not free it again.
    mWebView->disconnect(this);
    delete mWebView;
}

void oGlintMainWindow::buildForm() {
    loadCompanionResources();
    setObjectName("oGlintMainWindow");
    setWindowTitle("Orbly Glint");
    setWindowIcon(QIcon(":/images/app.ico"));
    resize(350, 550);
    setMinimumSize(350, 550);

    QWidget* central = new QWidget(this);
    QGridLayout* layout = new QGridLayout(central);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    mWebView = new QWebView(central);
    mWebView->setObjectName("webView");
    mWebView->setUrl(QUrl("qrc:/web/unavailable.html"));
    layout->addWidget(mWebView, 0, 0);
    setCentralWidget(central);

    setMenuBar(new QMenuBar(this));
    QToolBar* toolBar = new QToolBar(this);
    toolBar->setObjectName("mainToolBar");
    addToolBar(toolBar);
    QStatusBar* bar = new QStatusBar(this);
    bar->setObjectName("statusBar");
    setStatusBar(bar);

    mProgressBar = new QProgressBar(bar);
    mProgressBar->setMinimumWidth(200);
    mProgressBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    bar->addPermanentWidget(mProgressBar);
    mProgressBar->hide();

    toolBar->hide();
    bar->hide();
    bar->setEnabled(false);
}

void oGlintMainWindow::showMessage(const QString& message) {
    statusBar()->showMessage(message);
}

void oGlintMainWindow::userLoginSuccess() {
    mWebView->load(oGlintApplication::settings()->pageUrl(oGlintSettings::OnlineInformationPage));
}

void oGlintMainWindow::linkClicked(const QUrl& link) {
    openInDesktopBrowser(link);
}

void oGlintMainWindow::showEvent(QShowEvent* event) {
    // A page that defines no poll object only causes a script error; the window is shown
    // regardless.
    mWebView->page()->mainFrame()->evaluateJavaScript("poll.resume_poll()");
    event->accept();
}

void oGlintMainWindow::closeEvent(QCloseEvent* event) {
    mWebView->page()->mainFrame()->evaluateJavaScript("poll.pause_poll()");
    event->accept();
}

void openInDesktopBrowser(const QUrl& link) {
    const QString scheme = link.scheme().toLower();
    // The desktop would hand other schemes to whichever program is registered for them, so a file:
    // or mailto: link is logged and dropped.
    if (scheme != "http" && scheme != "https") {
        qWarning("openInDesktopBrowser: refused an address that is not a web address");
        return;
    }
    QDesktopServices::openUrl(link);
}
