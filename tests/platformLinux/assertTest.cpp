// Assertion routing: warnings log, fatal kinds end the process with exit code 1.
#include "platform/platformAssert.h"

#include "console/consoleObject.h"
#include "console/consoleStartup.h"
#include "console/consoleVariables.h"
#include "platform/formatTemp.h"
#include "support/capturedLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {
// Each test gets the handler on entry and gives it up on exit, so the tests outside this fixture,
// which expect none, do not depend on the order of running.
class AssertHandler : public testing::Test {
protected:
    void SetUp() override { installAssertHandler(); }
    void TearDown() override { removeAssertHandler(); }
};
} // namespace

TEST_F(AssertHandler, WarningOnlyLogsOneLineWhileTheConsoleRuns) {
    // The test environment starts the console; this test starts it itself.
    Con::stopConsole();
    {
        // With the console stopped the warning must leave no line. The inner scope ends this
        // capture before the console starts, so the second capture sees just the second warning.
        CapturedLog quiet;
        reportAssert(AssertWarning, "thing.cpp", 11, "before the console");
        EXPECT_TRUE(quiet.lines().empty());
    }
    const char* argv[] = {"Environment"};
    ASSERT_TRUE(Con::startUp(1, argv));
    CapturedLog log;
    reportAssert(AssertWarning, "thing.cpp", 12, "odd but fine");
    Con::stopConsole();
    AbstractClassRep::initAllClasses();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, Con::LevelWarn);
    EXPECT_EQ(log.lines()[0].systems, Con::LogSystem::Assert);
    EXPECT_NE(log.lines()[0].text.find("Warning: (thing.cpp @ 12) odd but fine"),
              std::string::npos);
    EXPECT_FALSE(isAssertBeingProcessed());
}

TEST_F(AssertHandler, FatalKindsEndTheProcessWithExitCodeOne) {
    struct Case { U32 kind; const char* shown; };
    const Case cases[] = {
        {AssertFatal, "Fatal: \\(broken.cpp @ 7\\)"},
        {AssertFatalIsv, "Fatal-ISV: \\(broken.cpp @ 7\\)"},
        {AssertUnknown, "Unknown: \\(broken.cpp @ 7\\)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The statement runs in a child process, so the test outlives the exit. The last argument
        // is a regular expression matched against the child's standard error, hence the escaped
        // brackets.
        EXPECT_EXIT(reportAssert(c.kind, "broken.cpp", 7, "cannot go on"),
                    testing::ExitedWithCode(1), c.shown);
    }
}

TEST_F(AssertHandler, AssertMacrosFireOnlyOnFalse) {
    CapturedLog log;
    AssertWarn(1 + 1 == 2, "never");
    AssertFatal(true, "never");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EXIT(AssertFatal(false, formatTemp("value %d out of range", 42)),
                testing::ExitedWithCode(1), "value 42 out of range");
}

TEST(AssertWithoutHandler, PrintsToStandardOutputAndGoesOn) {
    testing::internal::CaptureStdout();
    // Without a handler even a fatal kind returns to the caller, or the lines below would not run.
    reportAssert(AssertFatal, "file.cpp", 3, "no handler yet");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nFatal: (file.cpp @ 3) no handler yet\n");
}

TEST(FormatTemp, CutsLongTextsAndKeepsOneBufferPerThread) {
    std::string big(5000, 'y');
    // Of 5000 characters 4095 are kept and the last 905 dropped.
    EXPECT_EQ(std::string(formatTemp("%s", big.c_str())), std::string(4095, 'y'));

    const char* mine = formatTemp("main %d", 1);
    std::thread other([] { formatTemp("other thread %d", 2); });
    // The join makes sure the other thread has written its text; a buffer shared between threads
    // would now read "other thread 2".
    other.join();
    EXPECT_STREQ(mine, "main 1");
}

TEST_F(AssertHandler, DisabledAssertsEndAtOnceWithoutABox) {
    // The variable is set inside the child, so asserts stay enabled for the tests that follow in
    // this process.
    EXPECT_EXIT(
        {
            Con::setVariableValue("$FP::DisableAsserts", "1");
            reportAssert(AssertFatal, "quiet.cpp", 9, "unattended");
        },
        testing::ExitedWithCode(1), testing::Not(testing::ContainsRegex("unattended")));
}
