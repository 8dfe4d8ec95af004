// Tests of FileLogger and the console's file logger: line format, modes, backups and the
// numbered copies of a restart.
#include "console/fileLogger.h"

#include "console/consoleLogger.h"
#include "support/capturedLog.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Drives the file loggers against real files in a temporary folder and compares what is on disk,
// mostly byte for byte. Lines arrive either through logTo, which hands one line straight to a
// given logger, or through Con::logInfo, which reaches a ConsoleFileLogger once it has started.
// The fixture turns time stamps off so that whole files can be compared with fixed texts. A logger
// has to be started, or given a file or mode that opens it, before its lines reach the disk; how
// the earlier file is treated then depends on the append and backup arguments.
void logTo(BaseLogger& logger, const char* text) {
    logger.logToFirstMatch(Con::LogLine{Con::LevelInfo, Con::LogSystem::General, text});
}

// Counts the onEnabled calls, so that a test can tell leaving the disabled mode from an ordinary
// start or reopening.
class CountingFileLogger : public FileLogger {
public:
    using FileLogger::FileLogger;
    void onEnabled() override { ++enabledCount; }
    int enabledCount = 0;
};

// The text with every run of digits replaced by one '#'.
std::string digitsCollapsed(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool digit = c >= '0' && c <= '9';
        // A digit is skipped only when the output already ends in '#', so "12:05" becomes "#:#"
        // whatever the length of each number.
        if (!digit || out.empty() || out.back() != '#') {
            out += digit ? '#' : c;
        }
    }
    return out;
}

class FileLoggers : public testing::Test {
protected:
    void SetUp() override {
        // The mode is shared by the whole console, so it is saved here and put back in TearDown;
        // otherwise later tests would log without their stamps.
        mSavedMode = Con::getLogTimeStampMode();
        Con::setLogTimeStampMode(0);
    }
    void TearDown() override { Con::setLogTimeStampMode(mSavedMode); }
    TempDir dir;

private:
    S32 mSavedMode = 1;
};

} // namespace

// In both modes: appending, each flush must add only the new line.
TEST_F(FileLoggers, EachLineIsWrittenWithCrLfAndFlushedAtOnce) {
    struct Case { const char* text; const char* written; };
    // A tab is written as '^' and each line feed inside the text as CR LF, and then the line gets
    // its own CR LF. A text that ends with a feed therefore leaves an empty line behind it.
    const Case cases[] = {
        {"plain", "plain\r\n"},
        {"a\tb\nc", "a^b\r\nc\r\n"},
        {"ends with a feed\n", "ends with a feed\r\n\r\n"},
        {"", "\r\n"},
    };
    for (bool append : {false, true}) {
        SCOPED_TRACE(append ? "append" : "overwrite");
        const std::string path = dir.file(append ? "appended.log" : "lines.log");
        FileLogger logger(path.c_str(), append, false);
        ASSERT_TRUE(logger.start());
        std::string expected;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            logTo(logger, c.text);
            // The whole file is compared after every line, so a flush that wrote earlier lines a
            // second time would show at once.
            expected += c.written;
            EXPECT_EQ(TempDir::read(path), expected); // on disk while the logger is open
        }
        EXPECT_TRUE(logger.stop());
        // A stopped logger drops the line without reopening its file.
        logTo(logger, "after stop");
        EXPECT_EQ(TempDir::read(path), expected);
    }
}

TEST_F(FileLoggers, AppendKeepsAndOverwriteTruncates) {
    struct Case { bool append; bool backup; const char* file; const char* backupFile; };
    // With a backup the old file is moved away before opening, so even append mode starts with an
    // empty file: the third case ends with "new" alone.
    const Case cases[] = {
        {true, false, "old\r\nnew\r\n", ""},
        {false, false, "new\r\n", ""},
        {true, true, "new\r\n", "old\r\n"},
        {false, true, "new\r\n", "old\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.append) + std::to_string(c.backup));
        const std::string path = dir.write("mode.log", "old\r\n");
        // The third case leaves a backup with the very text that the fourth expects; without this
        // removal the fourth could pass without making one.
        fs::remove(dir.file("mode.old.log"));
        FileLogger logger(path.c_str(), c.append, c.backup);
        EXPECT_EQ(logger.getMode(), c.append ? FileLogger::Append : FileLogger::Overwrite);
        ASSERT_TRUE(logger.start());
        logTo(logger, "new");
        EXPECT_EQ(TempDir::read(path), c.file);
        EXPECT_EQ(TempDir::read(dir.file("mode.old.log")), c.backupFile);
    }
}

TEST_F(FileLoggers, ModeChangesReopenTheFile) {
    const std::string path = dir.file("modes.log");
    CountingFileLogger logger(path.c_str(), false, false);
    ASSERT_TRUE(logger.start());
    logTo(logger, "a");
    // Going from overwrite to append reopens the file but must not truncate it, so "a" stays in
    // front of "b".
    EXPECT_TRUE(logger.setMode(FileLogger::Append));
    logTo(logger, "b");
    EXPECT_EQ(TempDir::read(path), "a\r\nb\r\n");

    EXPECT_TRUE(logger.setMode(FileLogger::Disabled));
    logTo(logger, "dropped");
    EXPECT_EQ(TempDir::read(path), "a\r\nb\r\n");
    EXPECT_TRUE(logger.start()); // a disabled logger opens nothing
    logTo(logger, "dropped too");
    // Neither the first start, nor the change to append, nor starting while disabled counts as
    // enabling.
    EXPECT_EQ(logger.enabledCount, 0);

    // Leaving the disabled mode calls onEnabled once and opens the file at once, which in
    // overwrite mode empties it before any line is logged.
    EXPECT_TRUE(logger.setMode(FileLogger::Overwrite));
    EXPECT_EQ(logger.enabledCount, 1);
    EXPECT_EQ(TempDir::read(path), "");
    logTo(logger, "c");
    // Reopening here would truncate the file and lose "c".
    EXPECT_TRUE(logger.setMode(FileLogger::Overwrite)); // unchanged: nothing happens
    EXPECT_EQ(TempDir::read(path), "c\r\n");

    CapturedLog log;
    // A mode out of range is refused with one message, and the logger keeps the mode it had.
    EXPECT_FALSE(logger.setMode(3));
    EXPECT_EQ(log.containing("FileLogger::setMode: invalid mode 3").size(), 1u);
    EXPECT_EQ(logger.getMode(), FileLogger::Overwrite);
}

TEST_F(FileLoggers, TheFileNameIsSetOnceAndChangedOnlyByChangeFileName) {
    FileLogger logger(nullptr, false, false);
    // Without a file name there is nothing to open, so the start fails.
    EXPECT_FALSE(logger.start());
    const std::string first = dir.file("first.log");
    // Accepted because the constructor was given no name; the next call finds one set and is
    // refused.
    logger.setLogFileName(first.c_str());
    CapturedLog log;
    logger.setLogFileName(dir.file("second.log").c_str());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "[Err][Logging] cannot call setLogFileName more than once!\n");
    EXPECT_EQ(logger.getFileName(), first);

    const std::string third = dir.file("third.log");
    // Opens the new file by itself: the only start so far failed, yet the next line is written.
    ASSERT_TRUE(logger.changeFileName(third.c_str()));
    logTo(logger, "here");
    EXPECT_EQ(TempDir::read(third), "here\r\n");
    EXPECT_FALSE(fs::exists(first));
}

TEST_F(FileLoggers, RestartKeepsNumberedCopies) {
    const std::string path = dir.write("console.log", "run 2\r\n");
    dir.write("console.log.1", "run 1\r\n");
    FileLogger logger(path.c_str(), false, true);
    ASSERT_TRUE(logger.start()); // backs run 2 up as console.old.log
    logTo(logger, "run 3");
    // The copies move up by one: run 1 goes from "console.log.1" to "console.log.2", run 3 becomes
    // "console.log.1", and an empty "console.log" is opened.
    ASSERT_TRUE(logger.restart());
    logTo(logger, "run 4");

    EXPECT_EQ(TempDir::read(path), "run 4\r\n");
    EXPECT_EQ(TempDir::read(dir.file("console.log.1")), "run 3\r\n");
    EXPECT_EQ(TempDir::read(dir.file("console.log.2")), "run 1\r\n");
    EXPECT_EQ(TempDir::read(dir.file("console.old.log")), "run 2\r\n"); // not backed up again
    EXPECT_FALSE(fs::exists(dir.file("console.log.3")));
}

TEST_F(FileLoggers, AFailedRestartKeepsLoggingAfterTheOldLines) {
    const std::string path = dir.file("console.log");
    dir.write("console.log.1/blocker", ""); // a folder where the first copy should go
    FileLogger logger(path.c_str(), false, false);
    ASSERT_TRUE(logger.start());
    logTo(logger, "before");
    CapturedLog log;
    // This logger is in overwrite mode, so simply opening the file again would erase "before".
    // After a failed replacement it has to go on at the end of the old file instead.
    EXPECT_FALSE(logger.restart());
    logTo(logger, "after");
    EXPECT_EQ(TempDir::read(path), "before\r\nafter\r\n");
    EXPECT_EQ(log.containing("failed file replacement: ").size(), 1u);
}

TEST_F(FileLoggers, BackupNamesInsertOldBeforeTheFileNamesFirstDot) {
    struct Case { const char* name; const char* backup; };
    // The dot is looked for after the last slash, so the one in "logs.d" is passed over; a name
    // without a dot gets ".old" at its end.
    const Case cases[] = {
        {"console.log", "console.old.log"},
        {"./logs.d/console.log", "./logs.d/console.old.log"},
        {"logs.d/console", "logs.d/console.old"},
        {"archive.tar.gz", "archive.old.tar.gz"},
        {"plain", "plain.old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char backup[64];
        ASSERT_TRUE(makeLogBackupName(c.name, backup, sizeof(backup)));
        EXPECT_STREQ(backup, c.backup);
    }
    // "console.old.log" needs 15 characters and a closing zero, 16 bytes in all, so 8 must be
    // reported as too few.
    char small[8];
    EXPECT_FALSE(makeLogBackupName("console.log", small, sizeof(small)));
}

TEST_F(FileLoggers, EachStartOfTheConsoleFileLoggerKeepsOnlyThePreviousRun) {
    const std::string path = dir.file("console.log");
    const std::string backup = dir.file("console.old.log");
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        {
            // The logger lives only inside this block, so each run ends before its files are read.
            // The second argument changes for the second run alone, and the files must come out
            // the same.
            ConsoleFileLogger logger(path.c_str(), run == 2);
            ASSERT_TRUE(logger.start());
            Con::logInfo("run %d", run);
        }
        EXPECT_EQ(TempDir::read(path), "[Inf][General] run " + std::to_string(run) + "\r\n");
        const std::string previous =
            run == 1 ? "" : "[Inf][General] run " + std::to_string(run - 1) + "\r\n";
        // By the third run the backup holds run 2 and nothing of run 1 is left.
        EXPECT_EQ(TempDir::read(backup), previous);
    }
    // The last logger is gone by now, so this line must not reach the file.
    Con::logInfo("after the last run");
    EXPECT_EQ(TempDir::read(path), "[Inf][General] run 3\r\n");
}

TEST_F(FileLoggers, TheRunHeaderIsOneDatedLine) {
    const std::string path = dir.file("console.log");
    ConsoleFileLogger logger(path.c_str(), false);
    ASSERT_TRUE(logger.start());
    logger.writeRunHeader();
    // The date and time differ on each run of the test, so only the shape of the header is
    // compared.
    EXPECT_EQ(digitsCollapsed(TempDir::read(path)),
              "//-------------------------- #/#/# -- #:#:# -----\r\n");
}

// Past its size the file becomes the backup, as at start, and a new one begins; the
// console's own file logger does so at 64 MB.
TEST_F(FileLoggers, AFilePastItsSizeBecomesTheBackupAndStartsOver) {
    const std::string path = dir.file("console.log");
    const std::string backup = dir.file("console.old.log");
    {
        // Made only to read its limit; it is never started.
        ConsoleFileLogger console(path.c_str(), true);
        EXPECT_EQ(console.getMaxSizeBytes(), 64u * 1024u * 1024u);
    }
    FileLogger logger(path.c_str(), true, true);
    logger.setMaxSizeBytes(100);
    ASSERT_TRUE(logger.start());
    const std::string line(40, 'a'); // 42 bytes with CR LF
    std::string expectedBackup;
    // Two lines make 84 bytes, still under 100; the third makes 126, so the file is moved to the
    // backup and an empty one takes its place.
    for (int i = 0; i < 3; ++i) {
        logTo(logger, line.c_str());
        expectedBackup += line + "\r\n";
    }
    EXPECT_EQ(TempDir::read(path), "");
    EXPECT_EQ(TempDir::read(backup), expectedBackup);
    logTo(logger, "next");
    EXPECT_EQ(TempDir::read(path), "next\r\n");
    // On top of the 6 bytes of "next", the lines give 48, 90 and then 132, which starts a new
    // file; the last two leave 84 bytes in it.
    for (int i = 0; i < 5; ++i) {
        logTo(logger, line.c_str());
    }
    EXPECT_LT(fs::file_size(path), 100u);
    // The size is checked after a line is written, so a backup may pass the limit, but by less
    // than one line of 42 bytes.
    EXPECT_LT(fs::file_size(backup), 100u + 42u);
}
