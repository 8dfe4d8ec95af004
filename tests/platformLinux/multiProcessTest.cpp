// The worker pool fixed to one processor, and its script functions.
#include "platform/multiProcess.h"

#include "console/consoleCall.h"
#include "core/log.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(MultiProcess, StaysSerialWhateverTheScriptsAsk) {
    struct Case {
        const char* function;
        const char* line;
    };
    const Case cases[] = {
        {"MP_setThreaded", "Parallel Processing not possible on 1 CPU"},
        {"MP_setSingle", "Parallel Processing disabled by user request"},
        {"MP_setThreaded", "Parallel Processing not possible on 1 CPU"},
    };
    std::unique_ptr<MultiProcess> pool;
    {
        CapturedLog log;
        pool = std::make_unique<MultiProcess>();
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, Con::LevelInfo);
        EXPECT_NE(
            log.lines()[0].text.find("Parallel Processing disabled because you only have one CPU"),
            std::string::npos);
    }
    EXPECT_EQ(MultiProcess::instance(), pool.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        CapturedLog log;
        Con::executeFunction(1, c.function);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, Con::LevelError);
        EXPECT_NE(log.lines()[0].text.find(c.line), std::string::npos);
    }
}

TEST(MultiProcess, ScriptRequestsWithoutAPoolAreRefused) {
    { MultiProcess pool; }
    EXPECT_EQ(MultiProcess::instance(), nullptr);
    for (const char* function : {"MP_setThreaded", "MP_setSingle"}) {
        SCOPED_TRACE(function);
        CapturedLog log;
        Con::executeFunction(1, function);
        ASSERT_EQ(log.containing("there is no worker pool").size(), 1u);
        EXPECT_TRUE(log.containing("Parallel Processing").empty());
    }
}
