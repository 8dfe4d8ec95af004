// Tests of the level tables and first-match dispatch of loggers, the memory logger's queue
// and the console logger's attachment to the logging core.
#include "console/logger.h"

#include "console/consoleLogger.h"
#include "core/baseLogger.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Remembers the system bit and text of every line handed to log.
class RecordingLogger : public BaseLogger {
public:
    struct Taken {
        U32 systemBit;
        std::string text;
    };
    // Called by logToFirstMatch with the one system bit the line was admitted under, not with the
    // line's whole mask.
    void log(U32 systemBit, const Con::LogLine& line) override {
        taken.push_back({systemBit, line.text});
    }
    std::vector<Taken> taken;
};

// Copies the texts while the queue is locked, so the caller can compare them after unlocking. The
// queue is not emptied: a second call gives the same texts.
std::vector<std::string> queuedTexts(Logger& logger) {
    std::vector<std::string> texts;
    const Vector<LogRecord>& queue = logger.lockQueue();
    for (const LogRecord& record : queue) {
        texts.push_back(record.text);
    }
    logger.unlockQueue();
    return texts;
}

// Switches time stamps off, since the tests compare whole lines. The mode is global to the
// console, so the earlier one is put back.
class Loggers : public testing::Test {
protected:
    void SetUp() override {
        mSavedMode = Con::getLogTimeStampMode();
        Con::setLogTimeStampMode(0);
    }
    void TearDown() override { Con::setLogTimeStampMode(mSavedMode); }

private:
    S32 mSavedMode = 1;
};

} // namespace

TEST_F(Loggers, ALineIsTakenOnceUnderItsLowestAdmittingSystem) {
    using namespace Con::LogSystem;
    struct Case { U32 systems; U32 level; U32 generalLevel; U32 networkLevel; U32 takenBit; };
    // A system admits a line whose level is not above its own. In the first row level 5 is over
    // general's 4 but within network's 5, so network takes it. In the second both admit level 4
    // and general, the lower bit, wins. A takenBit of 0 means that the line is dropped.
    const Case cases[] = {
        {Network | General, 5, 4, 5, Network},
        {Network | General, 4, 4, 5, General},
        {Network | General, 5, 4, 4, 0}, // admitted nowhere
        {Network | Gui, 3, 0, 3, Gui},   // gui keeps the default level 4
        {General, 0, 0, 0, General},     // level 0 passes whatever the levels
        {0, 2, 4, 0, General},           // no system bits count as general
        {Analytic | Games, 4, 0, 0, Games},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.systems) + " level " + std::to_string(c.level));
        RecordingLogger logger;
        logger.setLevel(General, c.generalLevel);
        logger.setLevel(Network, c.networkLevel);
        logger.logToFirstMatch(Con::LogLine{c.level, c.systems, "line"});
        if (c.takenBit == 0) {
            EXPECT_TRUE(logger.taken.empty());
            continue;
        }
        ASSERT_EQ(logger.taken.size(), 1u);
        EXPECT_EQ(logger.taken[0].systemBit, c.takenBit);
    }
}

TEST_F(Loggers, LevelsAboveDebugAreRefused) {
    CapturedLog log;
    RecordingLogger logger;
    // Debug, 5, is the highest level a line may have. Level 6 is refused before any log call and
    // reported as an error instead.
    logger.logToFirstMatch(Con::LogLine{6, Con::LogSystem::General, "never"});
    EXPECT_TRUE(logger.taken.empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "[Err][Logging] Invalid log level in logTop: 6");

    logger.setLevel(Con::LogSystem::General, 6);
    logger.setAllLevels(9);
    EXPECT_EQ(log.containing("[Err][Logging] Invalid log level in setLogLevel: 6").size(), 1u);
    EXPECT_EQ(log.containing("[Err][Logging] Invalid log level in setLogLevel: 9").size(), 1u);
    // Still the default: neither refused call changed it.
    EXPECT_EQ(logger.getLevel(Con::LogSystem::General), Con::LevelInfo);
}

TEST_F(Loggers, SettingLevelsIsReported) {
    RecordingLogger logger;
    CapturedLog log;
    logger.setLevel(Con::LogSystem::Network, 5);
    logger.setAllLevels(2);
    // Exactly one known system bit is accepted. 0x8000000 is bit 27, an unknown one, printed as
    // 134217728; 0x3 has two bits set.
    logger.setLevel(0x8000000, 3);
    logger.setLevel(0x3, 3);
    const std::vector<std::string> expected = {
        "[Inf][General] subsystem 'network' log level set to 5",
        "[Inf][General] all log levels set to 2",
        "[Wrn][Logging] Invalid log subsystem in setLogLevel: 134217728",
        "[Wrn][Logging] Invalid log subsystem in setLogLevel: 3",
    };
    std::vector<std::string> texts;
    for (const CapturedLog::Line& line : log.lines()) {
        texts.push_back(line.text);
    }
    EXPECT_EQ(texts, expected);
    // setAllLevels overrode the 5 set before it, and the two refused calls changed nothing.
    EXPECT_EQ(logger.getLevel(Con::LogSystem::Network), 2u);
    EXPECT_EQ(logger.getLevel(Con::LogSystem::Analytic), 2u);
}

TEST_F(Loggers, UnknownSystemsAdmitEverythingWithAnError) {
    RecordingLogger logger;
    CapturedLog log;
    // U32_MAX is a level no line can exceed. The errors give the position of the bit: 0x8000000 is
    // 1 shifted by 27, and a mask of 0 has no bit, hence -1.
    EXPECT_EQ(logger.getLevel(0x8000000), U32_MAX);
    EXPECT_EQ(logger.getLevel(0), U32_MAX);
    EXPECT_EQ(log.containing("[Err][Logging] Could not find log level for system: 27").size(), 1u);
    EXPECT_EQ(log.containing("[Err][Logging] Could not find log level for system: -1").size(), 1u);
}

TEST_F(Loggers, StartAndStopSetTheStartedFlag) {
    RecordingLogger logger;
    EXPECT_TRUE(logger.isStarted());
    EXPECT_TRUE(logger.stop());
    EXPECT_FALSE(logger.isStarted());
    EXPECT_TRUE(logger.start());
    EXPECT_TRUE(logger.isStarted());
}

TEST_F(Loggers, TheQueueSplitsLinesAndShowsTabs) {
    // A line feed starts another record, so a text ending in one leaves an empty last record, and
    // an empty text still makes one.
    struct Case { const char* text; std::vector<std::string> records; };
    const Case cases[] = {
        {"a\tb\nc", {"a^b", "c"}},
        {"ends with a feed\n", {"ends with a feed", ""}},
        {"\t\t", {"^^"}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Logger logger;
        logger.logToFirstMatch(Con::LogLine{3, 0x11, c.text});
        EXPECT_EQ(queuedTexts(logger), c.records);
        const Vector<LogRecord>& queue = logger.lockQueue();
        for (const LogRecord& record : queue) {
            EXPECT_EQ(record.level, 3u);
            // Every record of a split line carries the full mask 0x11, not the bit that took it.
            EXPECT_EQ(record.systems, 0x11u);
        }
        logger.unlockQueue();
    }
}

TEST_F(Loggers, QueueingCanBeSwitchedOff) {
    Logger logger;
    logger.logToFirstMatch(Con::LogLine{4, 1, "kept"});
    // Stops further lines from being queued but keeps those already there.
    logger.setQueueing(false);
    EXPECT_FALSE(logger.isQueueing());
    logger.logToFirstMatch(Con::LogLine{4, 1, "dropped"});
    EXPECT_EQ(queuedTexts(logger), std::vector<std::string>{"kept"});
}

TEST_F(Loggers, KeepsItsOwnCopyOfTheCallbackName) {
    Logger logger;
    EXPECT_EQ(logger.getErrOrWarnScriptCallback(), nullptr);
    std::string name = "onGConsoleLoggerWarnOrError";
    logger.setErrOrWarnScriptCallback(name.c_str());
    // Overwrites the source buffer; a logger that had kept the pointer would now show the change.
    name = "changed";
    EXPECT_STREQ(logger.getErrOrWarnScriptCallback(), "onGConsoleLoggerWarnOrError");
    logger.setErrOrWarnScriptCallback("other");
    EXPECT_STREQ(logger.getErrOrWarnScriptCallback(), "other");
}

TEST_F(Loggers, TheConsoleLoggerReceivesLoggedLinesWhileItLives) {
    Con::logInfo("before");
    {
        // Attached by its constructor, with no call to register it, so "before" was logged too
        // early to be queued.
        ConsoleLogger console;
        console.setAllLevels(Con::LevelWarn); // its own info report is too chatty too
        Con::logInfoIn(Con::LogSystem::Network, "too chatty");
        Con::logWarningIn(Con::LogSystem::Network | Con::LogSystem::General, "taken\tonce");
        // One call makes two records, and the prefix stands on the first alone.
        Con::logError("line one\nline two");
        const std::vector<std::string> expected = {
            "[Wrn][Network] taken^once",
            "[Err][General] line one",
            "line two",
        };
        EXPECT_EQ(queuedTexts(console), expected);
    }
    Con::logInfo("after"); // the logger has detached itself
}
