// The script classes "Logger" and "FileLogger": their methods, a script's file logger and
// where it may write, and the console's own loggers as the objects "Log" and "Console".
#include "console/fileLogger.h"

#include "console/consoleCall.h"
#include "console/consoleLogger.h"
#include "console/consoleVariables.h"
#include "console/logFile.h"
#include "console/namespace.h"
#include "console/sim.h"
#include "console/simTestSupport.h"
#include "core/resManager.h"
#include "support/capturedLog.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* parentName(const char* space) {
    Namespace* parent = Con::namespaceByName(space)->parent();
    return parent ? parent->name() : "(none)";
}

// Script loggers in a fresh working folder with a resource manager.
class ScriptLoggers : public testing::Test {
protected:
    void SetUp() override { ResManager::create(true); }
    void TearDown() override {
        // Lists the object names these tests use. Each test creates at most one of them, so
        // deleteNamed also meets names that do not exist. A test stopped by a failed ASSERT leaves
        // its logger to this loop, and a new test's name has to be added here.
        for (const char* name : {"ScriptFile", "Filtered", "Bad", "Refused", "Moded", "Memory"}) {
            deleteNamed(name);
        }
        ResManager::destroy();
    }
    std::string onDisk(const std::string& path) const {
        return TempDir::read(mWorking.folder().file(path));
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the folder outlives
    // the loggers that write in it.
    WorkingFolder mWorking;
};

} // namespace

TEST(LoggerClasses, ConsoleLoggersAreSeenAsLoggerAndFileLogger) {
    EXPECT_STREQ(parentName("Logger"), "SimObject");
    EXPECT_STREQ(parentName("FileLogger"), "Logger");
    TempDir dir;
    ConsoleLogger console;
    ConsoleFileLogger file(dir.file("console.log").c_str(), false);
    EXPECT_STREQ(console.getClassRep()->className(), "Logger");
    EXPECT_STREQ(file.getClassRep()->className(), "FileLogger");
}

TEST_F(ScriptLoggers, AFileLoggerWritesOnlyTheLinesGivenToItsLogMethod) {
    // Creating the logger moves this older file to script.old.log and starts script.log afresh,
    // although a missing second argument means Append.
    mWorking.folder().write("logs/script.log", "previous run\r\n");
    // The string is raw, so \t and \n are escapes for the script to read. In the file the tab
    // shows as ^, and the line feed splits "two\nlines" into two lines, each ended by \r\n.
    run(R"(new FileLogger(ScriptFile, "logs/script.log");
           ScriptFile.log("general", "info", "first\tline");
           ScriptFile.log("network|general", "warn", "two\nlines");)");
    Con::logInfo("a logged line goes to the console's loggers only");
    ASSERT_NE(find<FileLogger>("ScriptFile"), nullptr);
    EXPECT_EQ(run("return ScriptFile.getClassName();"), "FileLogger");
    EXPECT_EQ(onDisk("logs/script.log"), "first^line\r\ntwo\r\nlines\r\n");
    EXPECT_EQ(onDisk("logs/script.old.log"), "previous run\r\n");
}

TEST_F(ScriptLoggers, LevelsStartAndStopDecideWhatIsWritten) {
    // A new logger starts at info. Raising network to debug lets "network debug" in while "general
    // debug" is still dropped. With all levels at warn, "network info" is dropped, "gui warn"
    // passes, and a line of level none passes whatever the levels.
    run(R"(new FileLogger(Filtered, "logs/filtered.log");
           Filtered.setLogLevel("network", "debug");
           Filtered.log("network", "debug", "network debug");
           Filtered.log("general", "debug", "general debug");
           Filtered.setAllLogLevels("warn");
           Filtered.log("network", "info", "network info");
           Filtered.log("gui|network", "warn", "gui warn");
           Filtered.log("general", "none", "level none");)");
    EXPECT_EQ(onDisk("logs/filtered.log"), "network debug\r\ngui warn\r\nlevel none\r\n");

    EXPECT_EQ(run("return Filtered.stop();"), "1");
    // A line logged while stopped is dropped, not held back: it turns up neither now nor after the
    // restart.
    run(R"(Filtered.log("general", "error", "while stopped");)");
    EXPECT_EQ(onDisk("logs/filtered.log"), "network debug\r\ngui warn\r\nlevel none\r\n");
    EXPECT_EQ(run("return Filtered.start();"), "1");
    run(R"(Filtered.log("general", "error", "started again");)");
    // Starting again opens a fresh file and moves the lines of the first run to filtered.old.log.
    EXPECT_EQ(onDisk("logs/filtered.log"), "started again\r\n");
    EXPECT_EQ(onDisk("logs/filtered.old.log"), "network debug\r\ngui warn\r\nlevel none\r\n");
}

TEST_F(ScriptLoggers, BadLevelAndSystemNamesAreReportedAndChangeNothing) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {R"(Bad.log("general", "loud", "x");)", "Invalid log level in 'log': loud"},
        {R"(Bad.setLogLevel("bogus", "debug");)", "Invalid log system in 'setLogLevel': bogus"},
        {R"(Bad.setLogLevel("network", "loud");)", "Invalid log level in 'setLogLevel': loud"},
        {R"(Bad.setAllLogLevels("loud");)", "Invalid log level in 'setAllLogLevels': loud"},
    };
    run(R"(new FileLogger(Bad, "logs/bad.log");)");
    FileLogger* logger = find<FileLogger>("Bad");
    ASSERT_NE(logger, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        CapturedLog log;
        run(c.script);
        const std::vector<CapturedLog::Line> reported = log.containing(c.message);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].level, Con::LevelError);
        EXPECT_EQ(reported[0].systems, Con::LogSystem::Script);
        // The error is the sole line: a level change that went through would report itself with an
        // info line.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(logger->getLevel(Con::LogSystem::Network), Con::LevelInfo);
        EXPECT_EQ(logger->getLevel(Con::LogSystem::General), Con::LevelInfo);
    }
    EXPECT_EQ(onDisk("logs/bad.log"), "");
}

TEST_F(ScriptLoggers, TheSecondArgumentChoosesAppendOrOverwrite) {
    struct Case {
        const char* arguments;
        S32 mode;
    };
    const Case cases[] = {
        {R"("logs/moded.log")", FileLogger::Append},
        {R"("logs/moded.log", true)", FileLogger::Append},
        {R"("logs/moded.log", "1")", FileLogger::Append},
        {R"("logs/moded.log", false)", FileLogger::Overwrite},
        {R"("logs/moded.log", 0)", FileLogger::Overwrite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        run(std::string("new FileLogger(Moded, ") + c.arguments + ");");
        FileLogger* logger = find<FileLogger>("Moded");
        ASSERT_NE(logger, nullptr);
        EXPECT_EQ(logger->getMode(), c.mode);
        EXPECT_STREQ(logger->getFileName(), "logs/moded.log");
        // Frees the name, so the next round's find cannot return this round's logger.
        deleteNamed("Moded");
    }
}

TEST_F(ScriptLoggers, CreationWithoutAFileNameFails) {
    CapturedLog log;
    // Without a file name new gives 0 and no object is registered; a refused path, in the next
    // test, still leaves an object.
    EXPECT_EQ(run("return new FileLogger(Refused);"), "0");
    EXPECT_EQ(Sim::lookupObject("Refused"), nullptr);
    EXPECT_EQ(log.containing("FileLogger: a file name is required").size(), 1u);
}

// The file is refused before anything is renamed or created.
TEST_F(ScriptLoggers, AScriptLoggerWritesNothingOutsideTheWritableFolders) {
    TempDir outside;
    const std::string absolute = outside.write("absolute.log", "kept\r\n");
    // Climbs out of the working folder and down into the other one, for example
    // "../abc/escape.log" for a folder named abc. This reaches it when both folders have the same
    // parent.
    const std::string escape = "../" + fs::path(outside.path()).filename().string() + "/escape.log";
    const std::string refused[] = {absolute, escape, "nodirectory.log", "a//b.log", ""};
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        CapturedLog log;
        run("new FileLogger(Refused, \"" + path + "\");");
        // The object exists although its file was refused. Creation already tried to start it,
        // which logs the message below; a second start fails too and its lines are lost.
        ASSERT_NE(Sim::lookupObject("Refused"), nullptr);
        EXPECT_EQ(log.containing("FileLogger::start: refused path '" + path + "'").size(), 1u);
        EXPECT_EQ(run("return Refused.start();"), "0");
        run(R"(Refused.log("general", "error", "lost");)");
        deleteNamed("Refused");
    }
    EXPECT_EQ(TempDir::read(absolute), "kept\r\n");
    std::vector<std::string> outsideFiles;
    for (const fs::directory_entry& entry : fs::directory_iterator(outside.path())) {
        outsideFiles.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(outsideFiles, std::vector<std::string>{"absolute.log"});
    // Relative names such as "nodirectory.log" would land here, so an empty folder shows that not
    // even a directory was made for them.
    EXPECT_TRUE(fs::is_empty(mWorking.folder().path()));
}

TEST_F(ScriptLoggers, AMemoryLoggerQueuesItsOwnLines) {
    run(R"(new Logger(Memory);
           Memory.log("network|general", "info", "kept");
           Memory.setErrOrWarnScriptCallback("onMemoryWarned");)");
    Con::logInfo("not attached to the logging core");
    Logger* logger = find<Logger>("Memory");
    ASSERT_NE(logger, nullptr);
    // The two results "1" and "1" are joined by @. Stopping and starting leaves the queue alone,
    // as the line logged before is still in it.
    EXPECT_EQ(run("return Memory.stop() @ Memory.start();"), "11");
    const Vector<LogRecord>& queue = logger->lockQueue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_STREQ(queue[0].text, "kept");
    EXPECT_EQ(queue[0].level, Con::LevelInfo);
    EXPECT_EQ(queue[0].systems, Con::LogSystem::Network | Con::LogSystem::General);
    logger->unlockQueue();
    EXPECT_STREQ(logger->getErrOrWarnScriptCallback(), "onMemoryWarned");
}

// The console's loggers as game start registers them.
class ConsoleLoggerObjects : public testing::Test {
protected:
    void SetUp() override {
        mSavedMode = Con::getLogTimeStampMode();
        Con::setLogTimeStampMode(0);
        Con::setConsoleLogger(new ConsoleLogger());
        Con::setLogName(mPath.c_str());
        ASSERT_TRUE(Con::setLogMode(2));
        Con::registerLoggerObjects();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: names, log file, console logger, time stamp mode.
        Con::unregisterLoggerObjects();
        Con::shutDownLogFile();
        // Null when a script has deleted the logger, and deleting null does nothing.
        delete Con::getConsoleLogger();
        Con::setLogTimeStampMode(mSavedMode);
    }

    // Has to stay above mPath, whose initializer uses it.
    TempDir mDir;
    std::string mPath = mDir.file("console.log");

private:
    S32 mSavedMode = 1;
};

TEST_F(ConsoleLoggerObjects, ScriptsReachThemByNameUntilTheyAreUnregistered) {
    EXPECT_EQ(Sim::lookupObject("Log"), static_cast<SimObject*>(Con::getLogFileLogger()));
    EXPECT_EQ(Sim::lookupObject("Console"), static_cast<SimObject*>(Con::getConsoleLogger()));
    EXPECT_EQ(run("return Log.getClassName() SPC Console.getClassName();"), "FileLogger Logger");
    run(R"(Log.log("general", "info", "written by script");)");

    Con::unregisterLoggerObjects();
    EXPECT_EQ(Sim::lookupObject("Log"), nullptr);
    EXPECT_EQ(Sim::lookupObject("Console"), nullptr);
    // Unregistering takes away the names but neither deletes nor detaches the loggers.
    ASSERT_NE(Con::getLogFileLogger(), nullptr);
    ASSERT_NE(Con::getConsoleLogger(), nullptr);
    Con::logInfo("still logged");
    // A line from Log.log has no prefix, while one through the logging core gets its level and
    // system.
    EXPECT_EQ(TempDir::read(mPath), "written by script\r\n[Inf][General] still logged\r\n");
}

TEST_F(ConsoleLoggerObjects, AScriptDeletingThemLeavesTheConsoleWithoutThem) {
    // Deleting the objects also clears the console's own pointers to them. The calls below then
    // run with no logger at all and must not reach the deleted ones.
    run("Log.delete(); Console.delete();");
    EXPECT_EQ(Con::getLogFileLogger(), nullptr);
    EXPECT_EQ(Con::getConsoleLogger(), nullptr);
    EXPECT_EQ(Sim::lookupObject("Log"), nullptr);
    Con::logInfo("nobody writes this");
    Con::setLogLevel(Con::LevelDebug);
    EXPECT_EQ(TempDir::read(mPath), "");
}
