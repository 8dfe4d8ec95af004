// Tests of the console's log-file controls.
#include "console/logFile.h"

#include "console/consoleLogger.h"
#include "support/capturedLog.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Gives each test its own folder and a log path in it, and undoes the global logging state
// afterwards. Tests set the name first and the mode second, then read the file back.
class LogFile : public testing::Test {
protected:
    void SetUp() override {
        mSavedMode = Con::getLogTimeStampMode();
        // Without time stamps the logged lines can be compared literally.
        Con::setLogTimeStampMode(0);
        mPath = dir.file("session.log");
    }
    void TearDown() override {
        // TearDown runs before the members are destroyed, so the file logger is shut down while
        // dir still exists.
        Con::shutDownLogFile();
        Con::setConsoleLogger(nullptr);
        Con::setLogTimeStampMode(mSavedMode);
    }
    TempDir dir;
    std::string mPath;

private:
    S32 mSavedMode = 1;
};

} // namespace

TEST_F(LogFile, TheFirstNameCounts) {
    Con::setLogName(mPath.c_str());
    // Capturing starts after the first setLogName, so the one line expected is the refusal of the
    // second.
    CapturedLog log;
    Con::setLogName(dir.file("other.log").c_str());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "[Inf][General] cannot call setLogName more than once!\n");
    ASSERT_TRUE(Con::setLogMode(2));
    ASSERT_NE(Con::getLogFileLogger(), nullptr);
    EXPECT_EQ(Con::getLogFileLogger()->getFileName(), mPath);
}

TEST_F(LogFile, ModesCreateAndThenSteerTheFileLogger) {
    dir.write("session.log", "previous run\r\n");
    Con::setLogName(mPath.c_str());
    // Mode 0 is accepted but creates no file logger.
    EXPECT_TRUE(Con::setLogMode(0));
    EXPECT_EQ(Con::getLogFileLogger(), nullptr);

    ASSERT_TRUE(Con::setLogMode(1));
    Con::logInfo("first");
    EXPECT_EQ(TempDir::read(mPath), "[Inf][General] first\r\n");
    // Opening the log moves the existing file to session.old.log instead of adding to it.
    EXPECT_EQ(TempDir::read(dir.file("session.old.log")), "previous run\r\n");

    EXPECT_TRUE(Con::setLogMode(0));
    Con::logInfo("not written");
    // Switching back on starts a new file again: "first" replaces "previous run" in the old log,
    // and the line logged in mode 0 is in neither.
    EXPECT_TRUE(Con::setLogMode(2));
    Con::logInfo("second");
    EXPECT_EQ(TempDir::read(mPath), "[Inf][General] second\r\n");
    EXPECT_EQ(TempDir::read(dir.file("session.old.log")), "[Inf][General] first\r\n");
}

TEST_F(LogFile, UnknownModesAreRefused) {
    Con::setLogName(mPath.c_str());
    CapturedLog log;
    EXPECT_FALSE(Con::setLogMode(3));
    EXPECT_EQ(Con::getLogFileLogger(), nullptr);
    EXPECT_EQ(log.containing("Con::setLogMode: invalid log mode 3").size(), 1u);
    // A refused mode must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(mPath));
}

TEST_F(LogFile, LevelsReachBothConsoleLoggers) {
    Con::setLogName(mPath.c_str());
    ConsoleLogger console;
    Con::setConsoleLogger(&console);
    ASSERT_TRUE(Con::setLogMode(2));
    Con::logDebug("hidden");
    Con::setLogLevel(Con::LevelDebug);
    Con::logDebug("shown");
    // Media is never logged to here, so it shows that the level reaches more than the General
    // system. LevelDebug is the 5 in the expected messages.
    EXPECT_EQ(Con::getLogFileLogger()->getLevel(Con::LogSystem::Media), Con::LevelDebug);
    EXPECT_EQ(console.getLevel(Con::LogSystem::Media), Con::LevelDebug);
    EXPECT_EQ(TempDir::read(mPath), "[Inf][General] all log levels set to 5\r\n"
                                    "[Inf][General] all log levels set to 5\r\n"
                                    "[Dbg][General] shown\r\n");
}
