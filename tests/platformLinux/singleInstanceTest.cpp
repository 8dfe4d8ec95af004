// The single-instance channel between two copies of the program, here two channel objects
// of one process (each holds its own lock, as two processes would).
#include "platformLinux/singleInstance.h"

#include "platform/platformAssert.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Every test gets a runtime folder and a channel name of its own.
class SingleInstanceTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", mRuntime.path().c_str(), 1);
        mName = "{channel-test-" + std::to_string(getpid()) + "}";
    }
    void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }

    // Forwards line from later and takes it at first, as the first copy's message pump does.
    std::string forward(SingleInstanceApp& first, SingleInstanceApp& later, const std::string& line,
                        U32 bufferSize = SingleInstanceApp::CommandLineSize) {
        std::atomic<bool> delivered{false};
        std::thread forwarder([&] { delivered = later.forwardCommandLine(line.c_str()); });
        std::string received(bufferSize, '\0');
        bool taken = false;
        for (int attempt = 0; attempt < 20000 && !taken; ++attempt) {
            taken = first.takeForwardedCommandLine(&received[0], bufferSize);
            if (!taken) {
                usleep(500);
            }
        }
        forwarder.join();
        EXPECT_TRUE(taken);
        EXPECT_TRUE(delivered.load());
        return std::string(received.c_str());
    }

    TempDir mRuntime;
    std::string mName;
};

} // namespace

TEST_F(SingleInstanceTest, LaterCopyHandsItsWholeCommandLineToTheFirst) {
    SingleInstanceApp first(mName.c_str());
    SingleInstanceApp later(mName.c_str());
    ASSERT_TRUE(first.isFirstInstance());
    ASSERT_FALSE(later.isFirstInstance());
    char buffer[64];
    EXPECT_FALSE(first.takeForwardedCommandLine(buffer, sizeof(buffer))); // nobody forwards

    struct Case {
        std::string line;
        std::string received;
    };
    const Case cases[] = {
        {"/opt/env/Environment -url orbly://place/7 \"quoted word\"",
         "/opt/env/Environment -url orbly://place/7 \"quoted word\""},
        {std::string(3000, 'a'), std::string(2047, 'a')}, // the block holds 2,047 characters
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 40));
        EXPECT_EQ(forward(first, later, c.line), c.received);
    }
    EXPECT_EQ(forward(first, later, "Environment -url x", 12), "Environment"); // cut to the buffer
}

TEST_F(SingleInstanceTest, TheNextCopyIsFirstOnceTheFirstHasEnded) {
    {
        SingleInstanceApp first(mName.c_str());
        ASSERT_TRUE(first.isFirstInstance());
    }
    SingleInstanceApp next(mName.c_str());
    SingleInstanceApp later(mName.c_str());
    ASSERT_TRUE(next.isFirstInstance());
    EXPECT_EQ(forward(next, later, "Environment -url y"), "Environment -url y");
}

TEST_F(SingleInstanceTest, LaterCopyForwardsNothingWhenTheFirstDoesNotListen) {
    SingleInstanceApp first(mName.c_str());
    SingleInstanceApp later(mName.c_str());
    unlink((mRuntime.path() + "/" + mName + ".socket").c_str());
    EXPECT_FALSE(later.forwardCommandLine("Environment -url z"));
}

TEST_F(SingleInstanceTest, ARuntimeFolderOthersMayEnterIsNotUsed) {
    TempDir open;
    chmod(open.path().c_str(), 0777);
    setenv("XDG_RUNTIME_DIR", open.path().c_str(), 1);
    const std::string fallbackLock =
        "/tmp/Environment-" + std::to_string(geteuid()) + "/" + mName + ".lock";
    {
        SingleInstanceApp first(mName.c_str());
        EXPECT_TRUE(first.isFirstInstance());
        EXPECT_NE(access((open.path() + "/" + mName + ".lock").c_str(), F_OK), 0);
        EXPECT_EQ(access(fallbackLock.c_str(), F_OK), 0);
    }
    unlink(fallbackLock.c_str());
}

// Before the assertion handler is installed a report is only printed, so the channel must
// stay safe after it; with the handler the report ends the process.
TEST_F(SingleInstanceTest, ProgrammingErrorsAreReportedAndSendNothing) {
    testing::internal::CaptureStdout();
    {
        SingleInstanceApp nameless(nullptr);
        EXPECT_TRUE(nameless.isFirstInstance());
        EXPECT_FALSE(nameless.forwardCommandLine("Environment -url x"));
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find(") pszUniqueString\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find(") !_bAmITheFirst\n"), std::string::npos) << printed;

    EXPECT_EXIT(
        {
            installAssertHandler();
            SingleInstanceApp first(mName.c_str());
            first.forwardCommandLine("Environment -url x");
        },
        testing::ExitedWithCode(1), "!_bAmITheFirst");
}
