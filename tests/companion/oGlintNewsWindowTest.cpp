// The news window polling the news page through the disk cache.
#include "oGlintApplication.h"
#include "oGlintNewsWindow.h"
#include "oGlintSettings.h"
#include "testCompanion.h"
#include "testSite.h"

#include <QCheckBox>
#include <QNetworkDiskCache>
#include <QSignalSpy>
#include <QTimer>
#include <QWebView>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Drives a news window against a local site that answers conditional requests, to check when the
// window pops up and when its timer runs. The fixture's site sends a dated page once and then
// answers 304 until a test sets mChanged; the date comes back through the disk cache as
// If-Modified-Since. SetUp stores the site address and prepares the cache, so a test creates the
// window only afterwards. From then on poll() stands in for a timer tick.
const QByteArray NewsPath = "/user/glint/news";

class GlintNews : public ::testing::Test {
protected:
    void SetUp() override {
        oGlintApplication::settings()->setValue("SiteAddress", mSite.address().toString());
        mCache = new QNetworkDiskCache();  // the window's access manager takes it
        mCache->setCacheDirectory(testHome() + "/cache/news");
        // The page changes when the test says so; an unchanged page answers not-modified.
        mSite.setHandler([this](const SiteRequest& request) {
            SiteAnswer answer;
            // A 304 needs both a date from the client and no change since the last full answer, so
            // a request without the header gets the whole page even while mChanged is false.
            if (request.headers.contains("if-modified-since") && !mChanged) {
                answer.status = 304;
                return answer;
            }
            mChanged = false;
            answer.headers.append(qMakePair(QByteArray("Last-Modified"), mLastModified));
            // Already stale: every poll asks the site again.
            answer.headers.append(qMakePair(QByteArray("Expires"), QByteArray("Thu, 01 Jan 1970 00:00:00 GMT")));
            answer.body = "<html><head><title>News</title></head><body>" + mLastModified + "</body></html>";
            return answer;
        });
    }
    void TearDown() override { mWindow.reset(); }

    QList<SiteRequest> polls() const { return mSite.requestsTo(NewsPath); }
    // Searches direct children only, so a timer deeper down, such as one inside the web view, is
    // not picked up. The result is null if the window has no timer of its own.
    QTimer* pollTimer() const {
        return mWindow->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly).value(0);
    }
    // Runs one poll and waits until its page has loaded.
    void poll() {
        // The spy and the count are taken before the poll starts, so neither its request nor its
        // loadFinished can be missed.
        QSignalSpy loaded(mWindow->webView(), &QWebView::loadFinished);
        const int before = polls().size();
        QMetaObject::invokeMethod(mWindow.get(), "checkForNews");
        ASSERT_TRUE(waitUntil([&] { return polls().size() > before && !loaded.isEmpty(); }));
    }

    TestSite mSite;
    QNetworkDiskCache* mCache = nullptr;
    bool mChanged = true;
    QByteArray mLastModified = "Wed, 7 Oct 2026 07:28:00 GMT";
    std::unique_ptr<oGlintNewsWindow> mWindow;
};
}  // namespace

TEST_F(GlintNews, AChangedPagePopsUpOnceAndUnchangedPollsDoNot) {
    mWindow = std::make_unique<oGlintNewsWindow>(mCache);
    ASSERT_TRUE(waitUntil([this] { return mWindow->isVisible(); }));
    ASSERT_EQ(polls().size(), 1);
    EXPECT_FALSE(polls()[0].headers.contains("if-modified-since"));
    EXPECT_EQ(pollTimer()->interval(), oGlintNewsWindow::PollIntervalMs);

    mWindow->hide();
    poll();
    // The date of the first answer comes back from the cache. This poll and the next are both
    // answered 304, and the window has to stay hidden through them.
    EXPECT_EQ(polls().last().headers.value("if-modified-since"), QByteArray("Wed, 7 Oct 2026 07:28:00 GMT"));
    poll();
    EXPECT_FALSE(mWindow->isVisible());

    mChanged = true;
    mLastModified = "Wed, 4 Nov 2026 10:05:09 GMT";
    poll();
    EXPECT_TRUE(mWindow->isVisible());
    mWindow->hide();
    poll();
    // The full answer to the fourth request replaced the cached date, so the fifth asks with the
    // November one and gets a 304 again.
    EXPECT_EQ(polls().last().headers.value("if-modified-since"), QByteArray("Wed, 4 Nov 2026 10:05:09 GMT"));
    EXPECT_FALSE(mWindow->isVisible());
}

TEST_F(GlintNews, DontShowThisAgainStopsPollingAndUntickingRestartsIt) {
    mWindow = std::make_unique<oGlintNewsWindow>(mCache);
    QCheckBox* dontAlert = mWindow->findChild<QCheckBox*>("dontAlertNews");
    ASSERT_TRUE(waitUntil([this] { return mWindow->isVisible(); }));
    EXPECT_FALSE(dontAlert->isChecked());

    // The box is the inverse of the setting: ticked means AlertOnBreakingNews is false.
    dontAlert->setChecked(true);
    EXPECT_FALSE(oGlintApplication::settings()->value("AlertOnBreakingNews").toBool());
    EXPECT_FALSE(pollTimer()->isActive());
    dontAlert->setChecked(false);
    EXPECT_TRUE(oGlintApplication::settings()->value("AlertOnBreakingNews").toBool());
    EXPECT_TRUE(pollTimer()->isActive());
    EXPECT_EQ(pollTimer()->interval(), oGlintNewsWindow::PollIntervalMs);
}

TEST_F(GlintNews, WithAlertsOffNothingPollsUntilShown) {
    // Has to be stored before the window is built, because the timer is checked straight after
    // construction.
    oGlintApplication::settings()->setValue("AlertOnBreakingNews", false);
    mWindow = std::make_unique<oGlintNewsWindow>(mCache);
    EXPECT_FALSE(pollTimer()->isActive());
    mWindow->show();
    EXPECT_TRUE(mWindow->findChild<QCheckBox*>("dontAlertNews")->isChecked());
    EXPECT_TRUE(waitUntil([this] { return polls().size() == 1; }));
}
