// The glintray program as a user starts it: first start, a second start, quitting and
// starting again.
#include "testCompanion.h"
#include "testSite.h"

#include <QLocalServer>
#include <QMainWindow>
#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>
#include <csignal>
#include <memory>

namespace {
// One user's home for the started programs of each test, apart from the test program's own.
class GlintProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // A short path: the program's local socket lies in it.
        static int homes = 0;
        // The counter gives each test in this run a new home, so no settings or socket carry over.
        mHome = QString("%1/user%2").arg(testHome()).arg(++homes);
        QDir().mkpath(mHome + "/runtime");
        // The XDG convention wants the runtime directory open to its owner only.
        QFile::setPermissions(mHome + "/runtime",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Read through LSAN_OPTIONS, set in start(). In a build with the leak checker, leaks
        // inside these libraries would otherwise change the exit code that the tests compare with
        // 0.
        QFile suppressions(mHome + "/lsan.supp");
        suppressions.open(QIODevice::WriteOnly);
        suppressions.write("leak:libQt5\nleak:libqoffscreen\nleak:libfontconfig\nleak:libglib\n"
                           "leak:libgobject\nleak:libgio\nleak:libicu\nleak:libdbus\n");
        // The pages lie on the local site, so the program reaches no other host.
        QSettings settings(settingsPath(), QSettings::IniFormat);
        // The values reach the file when the settings object goes at the end of SetUp, before a
        // test starts the program.
        settings.setValue("SiteAddress", mSite.address().toString());
        settings.setValue("SecureSiteAddress", mSite.address().toString());
        // The login form tells the site when it has loaded and when the window shows it.
        mSite.setHandler([](const SiteRequest& request) {
            // Every path gets this same page, even the two image addresses; what counts is that
            // the site records the request.
            SiteAnswer answer;
            answer.body = "<html><head><script>var poll = {"
                          "resume_poll: function() { new Image().src = '/resumed'; },"
                          "pause_poll: function() {}};</script></head>"
                          "<body><img src='/loaded'></body></html>";
            return answer;
        });
    }

    void TearDown() override {
        // Also catches programs left running when an assertion ended the test early. They are
        // stopped here, while mSite still exists.
        for (QProcess* process : mProcesses) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
            delete process;
        }
    }

    // What the program wrote, through a copy: settings objects of this process keep the
    // file's earlier content cached under its name.
    std::unique_ptr<QSettings> readBack() {
        // A new number each time gives a name not yet cached, and QFile::copy does not overwrite
        // an existing file.
        const QString copy = QString("%1/read%2.conf").arg(mHome).arg(++mReads);
        QFile::copy(settingsPath(), copy);
        return std::make_unique<QSettings>(copy, QSettings::IniFormat);
    }

    QString settingsPath() const { return mHome + "/config/Orbly/Orbly Glint.conf"; }
    QString socketPath() const { return mHome + "/runtime/Orbly Glint"; }

    // The fixture owns the returned process. It may still be starting up, so callers wait for a
    // sign of it.
    QProcess* start() {
        QProcess* process = new QProcess();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // All starts within a test share these directories, which is how a second start finds the
        // socket of the first.
        environment.insert("XDG_CONFIG_HOME", mHome + "/config");
        environment.insert("XDG_CACHE_HOME", mHome + "/cache");
        environment.insert("XDG_RUNTIME_DIR", mHome + "/runtime");
        environment.insert("LSAN_OPTIONS", "suppressions=" + mHome + "/lsan.supp");
        process->setProcessEnvironment(environment);
        // The program's output goes straight to that of the test, so no pipe has to be read.
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(GLINTRAY_PROGRAM, QStringList());
        mProcesses.append(process);
        return process;
    }

    // The first instance is up once its channel listens, its settings are written and the
    // sign-in reached the site.
    QProcess* startFirst() {
        QProcess* process = start();
        EXPECT_TRUE(waitUntil([this] {
            // Read as plain text to get round the settings cache. The file exists since SetUp, so
            // only a key that the program itself writes shows that it has saved its defaults.
            QFile settings(settingsPath());
            settings.open(QIODevice::ReadOnly);
            return QFile::exists(socketPath()) && settings.readAll().contains("StartWithWindows") &&
                   !mSite.requestsTo("/user/c/glint_login").isEmpty();
        }));
        return process;
    }

    static int quit(QProcess* process) {
        ::kill(pid_t(process->processId()), SIGTERM);
        EXPECT_TRUE(process->waitForFinished(20000));
        return process->exitCode();
    }

    QString mHome;
    TestSite mSite;
    QList<QProcess*> mProcesses;
    int mReads = 0;
};

QRect restoredGeometry(const QByteArray& saved) {
    // Saved geometry also holds frame and screen details, so two blobs are compared by the
    // rectangle a window takes from them.
    QMainWindow window;
    window.restoreGeometry(saved);
    return window.geometry();
}
}  // namespace

TEST_F(GlintProgram, FirstStartWritesDefaultsAndASecondStartHandsOverAndEnds) {
    QProcess* first = startFirst();
    const std::unique_ptr<QSettings> written = readBack();
    QSettings& settings = *written;
    EXPECT_TRUE(settings.value("StartWithWindows").toBool());
    EXPECT_TRUE(settings.value("ShowDidadoInfoOnStart").toBool());
    EXPECT_TRUE(settings.value("AlertOnBreakingNews").toBool());
    EXPECT_TRUE(QFile::exists(mHome + "/config/autostart/Orbly Glint.desktop"));
    // startFirst() does not wait for this request, so it may still be on its way.
    EXPECT_TRUE(waitUntil([this] { return !mSite.requestsTo("/user/glint/notifications").isEmpty(); }));

    // Counted before the second start, so that any further load must come from it.
    const int loginLoads = mSite.requestsTo("/user/c/glint_login").size();
    QProcess* second = start();
    ASSERT_TRUE(waitUntil([second] { return second->state() == QProcess::NotRunning; }));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(mSite.requestsTo("/user/c/glint_login").size(), loginLoads);  // no sign-in of its own
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(quit(first), 0);
}

TEST_F(GlintProgram, ASecondStartShowsTheHiddenMainWindowOfTheFirst) {
    {
        // The inner block writes the setting to the file before the program starts.
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue("ShowDidadoInfoOnStart", false);
    }
    QProcess* first = startFirst();
    // Once the page has loaded, a missing /resumed means that the window is hidden and not that
    // the page is slow.
    ASSERT_TRUE(waitUntil([this] { return !mSite.requestsTo("/loaded").isEmpty(); }));
    EXPECT_TRUE(mSite.requestsTo("/resumed").isEmpty());
    QProcess* second = start();
    ASSERT_TRUE(waitUntil([second] { return second->state() == QProcess::NotRunning; }));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(waitUntil([this] { return !mSite.requestsTo("/resumed").isEmpty(); }));
    EXPECT_EQ(quit(first), 0);
}

TEST_F(GlintProgram, QuittingSavesTheWindowGeometryAndTheNextStartRestoresIt) {
    // Never shown; it only produces geometry data in the form the program reads.
    QMainWindow shaped;
    shaped.setGeometry(40, 60, 420, 610);
    const QByteArray wanted = shaped.saveGeometry();
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue("oGlintMainWindow/geometry", wanted);
    }
    EXPECT_EQ(quit(startFirst()), 0);

    const std::unique_ptr<QSettings> written = readBack();
    QSettings& settings = *written;
    // An untouched file would pass this comparison too. The two checks below show that quitting
    // did write, since the test itself never set those keys.
    EXPECT_EQ(restoredGeometry(settings.value("oGlintMainWindow/geometry").toByteArray()),
              restoredGeometry(wanted));
    EXPECT_FALSE(settings.value("oGlintMainWindow/windowState").toByteArray().isEmpty());
    EXPECT_FALSE(settings.value("oGlintSettingsWindow/geometry").toByteArray().isEmpty());
}

TEST_F(GlintProgram, ASecondStartThatIsNotAnsweredEndsWithAnError) {
    // Holds the socket path as a first instance would, but nothing here takes up the connection or
    // replies.
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(socketPath()));
    QProcess* second = start();
    ASSERT_TRUE(waitUntil([second] { return second->state() == QProcess::NotRunning; }));
    EXPECT_EQ(second->exitCode(), 1);
    // The failed start must end before it contacts the site.
    EXPECT_TRUE(mSite.requests().isEmpty());
}
