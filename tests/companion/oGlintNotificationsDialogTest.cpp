// The notifications pop-up driven by its page through "notificationManager".
#include "oGlintApplication.h"
#include "oGlintNotificationsDialog.h"
#include "oGlintSettings.h"
#include "testSite.h"

#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Counts the moves of the slide, which all lie in the column the slide runs in.
class MoveCounter : public QObject {
public:
    int moves = 0;
    // Returns false so that the dialog still handles the event itself; the filter only looks on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        QWidget* widget = static_cast<QWidget*>(watched);
        // The column is worked out from the current width, so it stays right after a resize. With
        // right() at 1919 and a width of 320 it is 1919 - 320 - 8 = 1591.
        const int column = QGuiApplication::primaryScreen()->availableGeometry().right() - widget->width() - 8;
        if (event->type() == QEvent::Move && static_cast<QMoveEvent*>(event)->pos().x() == column)
            ++moves;
        return false;
    }
};

class GlintNotifications : public ::testing::Test {
protected:
    // The dialog loads its page on construction, so the address and the handler come first. The
    // move counter is installed after construction and sees only later moves. Waiting for the
    // title means the scripts of the tests run in the loaded page.
    void SetUp() override {
        oGlintApplication::settings()->setValue("SiteAddress", mSite.address().toString());
        mSite.setHandler([](const SiteRequest&) {
            SiteAnswer answer;
            answer.body = "<html><head><title>Notes</title></head><body>news</body></html>";
            return answer;
        });
        mDialog = std::make_unique<oGlintNotificationsDialog>();
        mDialog->installEventFilter(&mMoves);
        EXPECT_TRUE(waitUntil([this] { return mDialog->webView()->title() == "Notes"; }));
    }
    // Runs the script in the dialog's page and returns once it has finished, so a test can check
    // its direct effects on the next line.
    QVariant page(const QString& script) {
        return mDialog->webView()->page()->mainFrame()->evaluateJavaScript(script);
    }
    // Height of the whole virtual desktop, from which the slide's vertical positions are measured;
    // the column uses the primary screen's available area instead.
    static int desktopHeight() { return QGuiApplication::primaryScreen()->virtualSize().height(); }

    TestSite mSite;
    MoveCounter mMoves;
    // Declared last and so destroyed first, while the site and the move counter still exist.
    std::unique_ptr<oGlintNotificationsDialog> mDialog;
};
}  // namespace

TEST_F(GlintNotifications, ThePageSlidesThePopUpInAndOut) {
    EXPECT_FALSE(mDialog->isVisible());
    EXPECT_EQ(mSite.requestsTo("/user/glint/notifications").size(), 1);
    page("notificationManager.showNotification()");
    ASSERT_TRUE(mDialog->isVisible());
    ASSERT_TRUE(waitUntil([this] { return mDialog->pos().y() == desktopHeight() - 240; }));
    // 240 pixels high: 4 pixels a tick, 60 ticks, bottom edge at the desktop's bottom.
    EXPECT_EQ(mMoves.moves, 60);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(mDialog->pos(), QPoint(available.right() - 320 - 8, desktopHeight() - 240));
    EXPECT_TRUE(mDialog->isVisible());

    page("notificationManager.hideNotification()");
    ASSERT_TRUE(waitUntil([this] { return !mDialog->isVisible(); }));
    // The slide out ends with the top edge at the desktop's bottom, 240 pixels below the shown
    // position, and the dialog is hidden there.
    EXPECT_EQ(mDialog->pos().y(), desktopHeight());
}

TEST_F(GlintNotifications, TheSizeFromThePageSetsTheNextSlide) {
    const QPoint corner = mDialog->pos();
    // Resizing keeps the top left corner where it is. The new height then sets the step: 300
    // pixels over 60 ticks is 5 a tick.
    page("notificationManager.resizeTo(400, 300)");
    EXPECT_EQ(mDialog->geometry(), QRect(corner, QSize(400, 300)));
    page("notificationManager.showNotification()");
    ASSERT_TRUE(waitUntil([this] { return mDialog->pos().y() == desktopHeight() - 300; }));
    EXPECT_EQ(mMoves.moves, 60);  // 5 pixels a tick
}

TEST_F(GlintNotifications, ThePageSetsTheTitle) {
    EXPECT_EQ(mDialog->windowTitle(), "Glint Notification");
    page("notificationManager.setNotificationTitle('Two new messages')");
    EXPECT_EQ(mDialog->windowTitle(), "Two new messages");
    // Without an argument the title becomes a fixed text instead of staying at the last one or
    // turning empty.
    page("notificationManager.setNotificationTitle()");
    EXPECT_EQ(mDialog->windowTitle(), "oGlint Notification");
}

TEST_F(GlintNotifications, ALowPopUpStillCompletesItsSlide) {
    // A height of 30 is less than one pixel a tick over 60 ticks. Rising 30 pixels one at a time
    // gives the 30 moves waited for below, and hiding must still reach its end from there.
    mDialog->resizeNotificationDialog(320, 30);
    mDialog->show();
    ASSERT_TRUE(waitUntil([this] { return mMoves.moves >= 30; }));
    page("notificationManager.hideNotification()");
    EXPECT_TRUE(waitUntil([this] { return !mDialog->isVisible(); }));
}
