// Sign-in through the main window's web view against the local test site.
#include "oGlintApplication.h"
#include "oGlintMainWindow.h"
#include "oGlintSettings.h"
#include "testCompanion.h"
#include "testSite.h"

#include <QDesktopServices>
#include <QUrlQuery>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Runs the main window against a small site that knows a login form, a verdict on posts and an
// information page. Creating the window starts the sign-in, so a test first fills the settings and
// the keyring and then builds it. The page title tells how far things have come: "Login" for the
// form, "Info" after an accepted login. The site keeps its requests, from which the tests read
// what was posted and whether a password ever stood in an address.
const QByteArray LoginPath = "/user/c/glint_login";
const QByteArray InfoPath = "/user/glint/";

// The form uses get, so submitting it makes an address with the fields in its query, which the
// program has to catch and turn into a post. The ids u, p and r are what submitForm() fills in,
// and the hidden client field shows that further fields are passed on.
const QByteArray LoginForm =
    "<html><head><title>Login</title></head><body>"
    "<form method='get' action='/user/c/glint_login'>"
    "<input name='username' id='u'><input type='password' name='password' id='p'>"
    "<input type='checkbox' name='remember_me' value='1' id='r'>"
    "<input type='hidden' name='client' value='glint'></form></body></html>";

class GlintSignIn : public ::testing::Test {
protected:
    // Both addresses lead to the same test site, so the login page and the information page are
    // answered by one handler. No window is made here, because some tests need a remembered login
    // or another address in place first.
    void SetUp() override {
        mSettings = oGlintApplication::settings();
        mSettings->setCredentialStore(std::make_unique<MemoryCredentialStore>(&mKeyring));
        mSettings->setValue("SiteAddress", mSite.address().toString());
        mSettings->setValue("SecureSiteAddress", mSite.address().toString());
        mSite.setHandler([](const SiteRequest& request) { return answer(request); });
    }

    // The site: a login form, a plain-text verdict on every post (password "pw" is right),
    // and an information page with the polling hooks the main window calls.
    static SiteAnswer answer(const SiteRequest& request) {
        SiteAnswer reply;
        // Only the part before the ? decides the answer, so the login page with an error in its
        // query is still the login page.
        const QByteArray path = request.target.split('?').first();
        if (path == LoginPath && request.method == "POST") {
            reply.contentType = "text/plain";
            const bool right = QUrlQuery(QString::fromLatin1(request.body)).queryItemValue("password") == "pw";
            // The verdict is plain text with a status and an error; the text after error= is what
            // the login page is later given.
            reply.body = right ? "status=True error=" : "status=False error=Wrong password";
        } else if (path == LoginPath) {
            reply.body = LoginForm;
        } else if (path == "/other") {
            reply.body = "<html><head><title>Other</title></head></html>";
        } else if (path == InfoPath) {
            // The polling hooks only change the title, which makes a call to them visible to a
            // test.
            reply.body = "<html><head><title>Info</title><script>var poll = {"
                         "pause_poll: function() { document.title = 'paused'; },"
                         "resume_poll: function() { document.title = 'resumed'; }};</script></head>"
                         "<body><a id='out' href='http://elsewhere.test/page'>out</a></body></html>";
        } else {
            // Any other path is a 404, among them the picture the unavailable page asks for; there
            // the request alone is what counts.
            reply.status = 404;
        }
        return reply;
    }

    QString title() const { return mWindow->webView()->title(); }
    QVariant runScript(const QString& script) {
        return mWindow->webView()->page()->mainFrame()->evaluateJavaScript(script);
    }
    // Waits for the form, fills it by script and submits it. Both values are put in by a single
    // arg() call, so a % in the password is not taken for a placeholder. The password lands inside
    // a quoted script string and so must not contain a single quote or a backslash. An unticked
    // box is left out of the submitted fields.
    void submitForm(const QString& password, bool rememberMe) {
        ASSERT_TRUE(waitUntil([this] { return title() == "Login"; }));
        runScript(QString("document.getElementById('u').value = 'ann';"
                          "document.getElementById('p').value = '%1';"
                          "document.getElementById('r').checked = %2;"
                          "document.forms[0].submit();")
                      .arg(password, rememberMe ? "true" : "false"));
    }
    // The form's fields travel only in the bodies of posts, never in an address.
    bool anAddressCarriedThePassword() const {
        // Looks through the requests to every path, not just the login page, so a password passed
        // on to a later page would be found too.
        for (const SiteRequest& request : mSite.requests())
            if (QUrlQuery(QUrl(QString::fromLatin1(request.target))).hasQueryItem("password"))
                return true;
        return false;
    }
    // Leaves out the plain fetches of the form, which go to the same path as the posts.
    QList<SiteRequest> posts() const {
        QList<SiteRequest> found;
        for (const SiteRequest& request : mSite.requestsTo(LoginPath))
            if (request.method == "POST")
                found.append(request);
        return found;
    }

    TestSite mSite;
    QMap<QString, QString> mKeyring;
    oGlintSettings* mSettings = nullptr;
    // Declared last and so destroyed first, before the site, and the keyring map that the
    // credential store uses.
    std::unique_ptr<oGlintMainWindow> mWindow;
};
}  // namespace

TEST_F(GlintSignIn, ARememberedFormLoginPostsWithoutRememberMeAndIsKeptAfterTrue) {
    mWindow = std::make_unique<oGlintMainWindow>();
    EXPECT_TRUE(mWindow->isVisible());  // ShowDidadoInfoOnStart defaults to true
    submitForm("pw", true);
    ASSERT_TRUE(waitUntil([this] { return title() == "Info"; }));
    ASSERT_EQ(posts().size(), 1);
    // The client field is kept and remember_me is dropped: it is meant for the program, which
    // stores the login once the site has answered True.
    EXPECT_EQ(posts()[0].body, QByteArray("username=ann&password=pw&client=glint"));
    EXPECT_EQ(posts()[0].headers.value("content-type"), "application/x-www-form-urlencoded");
    EXPECT_TRUE(mSettings->hasRememberedLogin());
    EXPECT_EQ(mKeyring.value("ann"), "pw");
    EXPECT_FALSE(anAddressCarriedThePassword());
}

TEST_F(GlintSignIn, AFalseVerdictForgetsAndShowsTheLoginPageWithTheSiteError) {
    mSettings->setValue("LoginDetails", QVariantMap{{"username", "old"}});
    mKeyring["old"] = "stale";
    mWindow = std::make_unique<oGlintMainWindow>();
    // The remembered login is replayed at once, refused, forgotten, and the form shown.
    ASSERT_TRUE(waitUntil([this] { return title() == "Login"; }));
    EXPECT_EQ(posts().size(), 1);
    EXPECT_EQ(posts()[0].body, QByteArray("username=old&password=stale"));
    EXPECT_FALSE(mSettings->hasRememberedLogin());
    EXPECT_TRUE(mKeyring.isEmpty());
    // The site's error text travels in the query of the login address; full decoding turns its
    // encoded space back into a plain one.
    EXPECT_EQ(QUrlQuery(mWindow->webView()->url()).queryItemValue("error", QUrl::FullyDecoded),
              "Wrong password");

    submitForm("bad", true);
    // The title is already "Login" before this submit, so it says nothing alone; the second post
    // shows that the new attempt has gone out.
    ASSERT_TRUE(waitUntil([this] { return posts().size() == 2 && title() == "Login"; }));
    EXPECT_FALSE(mSettings->hasRememberedLogin());
    EXPECT_TRUE(mSite.requestsTo(InfoPath).isEmpty());
    EXPECT_FALSE(anAddressCarriedThePassword());
}

TEST_F(GlintSignIn, ARememberedLoginSignsInWithoutTheForm) {
    mSettings->setValue("LoginDetails", QVariantMap{{"username", "ann"}});
    mKeyring["ann"] = "pw";
    mWindow = std::make_unique<oGlintMainWindow>();
    ASSERT_TRUE(waitUntil([this] { return title() == "Info"; }));
    // With a stored login the form is never fetched: whatever reached the login path was a post.
    for (const SiteRequest& request : mSite.requestsTo(LoginPath))
        EXPECT_EQ(request.method, "POST");
    EXPECT_TRUE(mSettings->hasRememberedLogin());
}

TEST_F(GlintSignIn, AnUntickedRememberMeSignsInButKeepsNothing) {
    mWindow = std::make_unique<oGlintMainWindow>();
    submitForm("pw", false);
    ASSERT_TRUE(waitUntil([this] { return title() == "Info"; }));
    EXPECT_FALSE(mSettings->hasRememberedLogin());
    EXPECT_TRUE(mKeyring.isEmpty());
    EXPECT_FALSE(anAddressCarriedThePassword());
}

// A login address typed or linked with the fields in its query is still turned into a post.
TEST_F(GlintSignIn, ALoadedLoginQueryBecomesAPostWithoutRememberMe) {
    mWindow = std::make_unique<oGlintMainWindow>();
    // Lets the window's own first load finish, so that it cannot get in the way of the address
    // loaded below.
    ASSERT_TRUE(waitUntil([this] { return title() == "Login"; }));
    QUrl address = mSettings->pageUrl(oGlintSettings::LoginPage);
    // remember_me stands between the other two fields, so the expected body shows that it is cut
    // out while the order of the rest is kept. It still has its effect: the login is remembered.
    address.setQuery("username=ann&remember_me=1&password=pw");
    mWindow->webView()->load(address);
    ASSERT_TRUE(waitUntil([this] { return title() == "Info"; }));
    ASSERT_EQ(posts().size(), 1);
    EXPECT_EQ(posts()[0].body, QByteArray("username=ann&password=pw"));
    EXPECT_TRUE(mSettings->hasRememberedLogin());
}

TEST_F(GlintSignIn, AFailedLoadShowsTheUnavailablePageWhoseRetrySignsInAgain) {
    // Listening on port 0 lets the system choose a free port. Closing the server again leaves a
    // port number on which a connection is refused, which makes the load fail.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    mSettings->setValue("SecureSiteAddress", QString("http://127.0.0.1:%1").arg(port));
    mWindow = std::make_unique<oGlintMainWindow>();
    ASSERT_TRUE(waitUntil([this] { return title() == "Orbly Glint"; }));
    EXPECT_TRUE(mWindow->webView()->page()->mainFrame()->toPlainText().contains("temporarily unavailable"));
    // SiteAddress still points to the running site, so the unavailable page can ask for its
    // picture there although the login address fails.
    EXPECT_TRUE(waitUntil([this] { return !mSite.requestsTo("/images/glint/masthead.png").isEmpty(); }));

    // The address is repaired before the retry, which has to read it anew for the form to appear.
    // The script calls the same object that the page itself can reach.
    mSettings->setValue("SecureSiteAddress", mSite.address().toString());
    runScript("userManager.doLogin()");
    EXPECT_TRUE(waitUntil([this] { return title() == "Login"; }));
}

TEST_F(GlintSignIn, ClosingAndShowingTheMainWindowPausesAndResumesThePagePolling) {
    mSettings->setValue("LoginDetails", QVariantMap{{"username", "ann"}});
    mKeyring["ann"] = "pw";
    mWindow = std::make_unique<oGlintMainWindow>();
    ASSERT_TRUE(waitUntil([this] { return title() == "Info"; }));
    // Closing only hides the window; its page stays loaded and can be resumed. The titles are
    // checked without waiting, so the hooks must have run by the time close() and show() return.
    mWindow->close();
    EXPECT_FALSE(mWindow->isVisible());
    EXPECT_EQ(title(), "paused");
    mWindow->show();
    EXPECT_EQ(title(), "resumed");
}

TEST_F(GlintSignIn, OnlyTheServicePagesReachTheUserManager) {
    mWindow = std::make_unique<oGlintMainWindow>();
    ASSERT_TRUE(waitUntil([this] { return title() == "Login"; }));
    // typeof gives "undefined" for a missing name instead of raising an error, so the same script
    // serves both checks.
    EXPECT_EQ(runScript("typeof userManager").toString(), "object");
    QUrl elsewhere = mSite.address();
    elsewhere.setHost("localhost");  // the same server under another name
    elsewhere.setPath("/other");
    mWindow->webView()->load(elsewhere);
    ASSERT_TRUE(waitUntil([this] { return title() == "Other"; }));
    // The page came from the same server, yet under a host name that is not the configured one,
    // and so it gets no userManager.
    EXPECT_EQ(runScript("typeof userManager").toString(), "undefined");
}

namespace {
// Stands in for the desktop's browser.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by its name, so it has to be a slot that takes a QUrl. Q_OBJECT
    // in a .cpp file is also why the .moc file is included at the end.
    void open(const QUrl& address) { opened.append(address); }
};
}  // namespace

TEST_F(GlintSignIn, LinksOpenInTheDesktopBrowserAndOnlyWebAddressesLeave) {
    BrowserStandIn browser;
    // The file scheme is handled as well, so a file address that did get through would be recorded
    // here and not opened on the desktop.
    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(scheme, &browser, "open");
    mSettings->setValue("LoginDetails", QVariantMap{{"username", "ann"}});
    mKeyring["ann"] = "pw";
    mWindow = std::make_unique<oGlintMainWindow>();
    ASSERT_TRUE(waitUntil([this] { return title() == "Info"; }));
    runScript("document.getElementById('out').click()");
    ASSERT_TRUE(waitUntil([&] { return !browser.opened.isEmpty(); }));
    EXPECT_EQ(browser.opened, QList<QUrl>({QUrl("http://elsewhere.test/page")}));
    // The link went to the browser, and the window itself stayed on the information page.
    EXPECT_EQ(title(), "Info");

    // Hands the window a file address directly, without a page. The list stays at the one web
    // address from before.
    mWindow->linkClicked(QUrl("file:///etc/passwd"));
    EXPECT_EQ(browser.opened.size(), 1);
    // The handlers refer to the local browser object, so they are taken back before it goes out of
    // scope.
    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(scheme);
}

#include "oGlintUserManagerTest.moc"
