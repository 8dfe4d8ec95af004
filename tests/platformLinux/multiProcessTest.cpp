// The worker pool fixed to one processor: its serial runs and its script functions.
#include "platform/multiProcess.h"

#include "console/consoleCall.h"
#include "core/log.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Drives a MultiProcess pool through its two script functions and through runSerial, judging the
// outcome by captured log lines and by a job that records its calls. Constructing a pool publishes
// it through MultiProcess::instance(), and destroying it sets that pointer back to null, so each
// test builds and ends its own pool. The script functions answer with a log line and not with a
// result, which is why the log is captured afresh around each call.
TEST(MultiProcess, StaysSerialWhateverTheScriptsAsk) {
    struct Case {
        const char* function;
        const char* line;
    };
    // MP_setThreaded is asked again after MP_setSingle, so the same refusal has to come back
    // whatever was asked in between.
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
    // The pool above has already died at the end of its block, so instance() must be null again
    // and not point at the dead object.
    EXPECT_EQ(MultiProcess::instance(), nullptr);
    for (const char* function : {"MP_setThreaded", "MP_setSingle"}) {
        SCOPED_TRACE(function);
        CapturedLog log;
        Con::executeFunction(1, function);
        ASSERT_EQ(log.containing("there is no worker pool").size(), 1u);
        // Both usual answers contain this text, so its absence shows that neither function went on
        // to one of them.
        EXPECT_TRUE(log.containing("Parallel Processing").empty());
    }
}

namespace {
// Notes every index it is called with, and the argument of each call.
class RecordingJob : public MultiProcessJob {
public:
    void process(void* argument, U32 index) override {
        indices.push_back(index);
        arguments.push_back(argument);
    }
    std::vector<U32> indices;
    std::vector<void*> arguments;
};
} // namespace

TEST(MultiProcess, RunSerialCoversTheJobsRangeInOrder) {
    struct Case { U32 first; U32 end; std::vector<U32> indices; };
    // The end is exclusive: 3 to 4 gives one call with 3. Equal or reversed bounds such as 9 to 2
    // give no call, and the last row stops at the highest U32 end without wrapping round to 0.
    const Case cases[] = {
        {0, 5, {0, 1, 2, 3, 4}}, {3, 4, {3}}, {7, 7, {}}, {9, 2, {}},
        {0xFFFFFFFEu, 0xFFFFFFFFu, {0xFFFFFFFEu}},
    };
    MultiProcess pool;
    int argument = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " to " << c.end);
        RecordingJob job;
        pool.setJob(&job, &argument, c.first, c.end);
        pool.runSerial();
        EXPECT_EQ(job.indices, c.indices);
        EXPECT_EQ(job.arguments, std::vector<void*>(c.indices.size(), &argument));
    }
}
