// The log script functions and the log-file command-line options.
#include "console/consoleVariables.h"
#include "console/logFile.h"
#include "console/logOptions.h"
#include "console/namespace.h"
#include "console/scriptEvalState.h"
#include "core/stringTable.h"
#include "globalCall.h"
#include "support/capturedLog.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Drives the script log functions and compares the captured lines, then checks how command-line
// words set up the log file. The function tests go through call(), the option tests through a
// fixture that passes word lists to applyLogOptions. The time-stamp mode, the log file and the
// $Game::argUsed variables are global, so the tests reset them.
TEST(LogFunctions, LevelsSystemsAndPrefixes) {
    struct Case {
        std::vector<const char*> call;
        std::vector<std::string> lines;
        // A bit mask: script is 0x4 and gui 0x8, so "script|gui" gives 0xc, although the prefix
        // shows just GUI.
        U32 systems; // of the last line
    };
    // An invalid system is reported and the text is still logged under General, while an invalid
    // level drops the text. "unknown" passes as a level name but is then refused as number 6.
    const Case cases[] = {
        {{"print", "x"}, {"x"}, 0x1a},
        {{"echo", "script|gui", "x"}, {"[Inf][GUI    ] x"}, 0xc},
        {{"echo", "bogus", "x"},
         {"[Err][Script ] Invalid log system constant: bogus", "[Inf][General] x"},
         0},
        {{"warn", "careful"}, {"[Wrn][General] careful"}, 0x1},
        {{"error", "network", "down"}, {"[Err][Network] down"}, 0x10},
        {{"log", "general", "bogus", "x"},
         {"[Err][Script ] Invalid log level in 'log': bogus"},
         0x4},
        {{"log", "general", "unknown", "x"},
         {"[Err][Logging] Invalid log level in Con::_printf: 6"},
         0x100},
        {{"log", "roles", "DEBUG", "x"}, {"[Dbg][Roles  ] x"}, 0x1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call[0] + std::string(" ") + c.call[1]);
        CapturedLog log;
        call(c.call);
        std::vector<std::string> texts;
        for (const CapturedLog::Line& line : log.lines()) {
            texts.push_back(line.text);
        }
        EXPECT_EQ(texts, c.lines);
        // EXPECT_EQ does not end the test, so back() needs this guard against an empty log.
        if (!log.lines().empty()) {
            EXPECT_EQ(log.lines().back().systems, c.systems);
        }
    }
}

TEST(LogFunctions, NameListsAndTimeStampMode) {
    EXPECT_EQ(call({"logLevels"}), "none crit error warn info debug");
    // The repeated call checks that the list comes out the same a second time.
    EXPECT_EQ(call({"logLevels"}), "none crit error warn info debug");
    std::string systems = call({"subsystems"});
    EXPECT_EQ(systems.substr(0, 27), "general assert script gui n");
    EXPECT_EQ(systems.substr(systems.size() - 14), "games analytic");
    call({"setLogTimeStamp", "3"});
    EXPECT_EQ(Con::getLogTimeStampMode(), 3);
    // Back to 0, because a stamp would break tests that compare exact lines.
    call({"setLogTimeStamp", "0"});
}

namespace {
// Runs applyLogOptions from inside a fresh folder and shuts the log file down afterwards.
class LogOptions : public testing::Test {
protected:
    bool apply(std::vector<const char*> words) {
        // Stands in the program name's place, so the options start at index 1 and used(1) refers
        // to the first word a test passes.
        words.insert(words.begin(), "Environment");
        return Con::applyLogOptions(S32(words.size()), words.data());
    }
    // Marks left by an earlier test would otherwise pass for new ones.
    void SetUp() override { gEvalState.globalVars.deleteVariables("$Game::argUsed*"); }
    void TearDown() override { Con::shutDownLogFile(); }
    std::string used(int index) {
        return Con::getVariableValue(("Game::argUsed" + std::to_string(index)).c_str());
    }
    TempDir dir;
};
} // namespace

TEST_F(LogOptions, ValuesAreAcceptedOrRefused) {
    struct Case { std::vector<const char*> words; bool ok; const char* message; };
    // An unknown level name becomes -1 before the range check, so "loud" is reported as -1, while
    // a bad mode is reported by its word.
    const Case cases[] = {
        {{"-logLevel", "0", "-logMode", "0"}, true, nullptr},
        {{"-logLevel", "Debug", "-logMode", "0"}, true, nullptr},
        {{"-logLevel", "9"}, false, "invalid log level: 9"},
        {{"-logLevel", "loud"}, false, "invalid log level: -1"},
        {{"-logLevel"}, false, "no log level specified"},
        {{"-logMode", "bogus"}, false, "invalid log mode: bogus"},
        {{"-logMode"}, false, "no log mode specified"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[0] + std::string(c.words.size() > 1 ? c.words[1] : ""));
        CapturedLog log;
        EXPECT_EQ(apply(c.words), c.ok);
        if (c.message) {
            EXPECT_EQ(log.containing(c.message).size(), 1u);
        }
        // The cases share one TearDown, so the log file is reset here between them.
        Con::shutDownLogFile();
    }
}

TEST_F(LogOptions, MarksUsedWordsAndOpensTheNamedFile) {
    std::string file = dir.file("mine.log");
    CapturedLog log;
    // Level 3 is warn in the list none, crit, error, warn, info, debug, counted from 0, so info
    // (4) is dropped and the warning is written.
    ASSERT_TRUE(apply({"-other", "-log", file.c_str(), "-logMode", "Append", "-logLevel", "3"}));
    // An unrecognised option stays unmarked; a recognised one is marked together with its value.
    EXPECT_EQ(used(1), "");
    EXPECT_EQ(used(2), "1");
    EXPECT_EQ(used(3), "1");
    EXPECT_EQ(used(4), "1");
    EXPECT_EQ(used(5), "1");
    Con::logInfo("below the level");
    Con::logWarning("into the file");
    Con::shutDownLogFile();
    EXPECT_NE(TempDir::read(file).find("into the file"), std::string::npos);
    EXPECT_EQ(TempDir::read(file).find("below the level"), std::string::npos);

    CapturedLog other;
    // A missing name after -log is reported but does not fail the call, unlike a missing level or
    // mode.
    EXPECT_TRUE(apply({"-logMode", "0", "-log"}));
    EXPECT_EQ(other.containing("no log name specified").size(), 1u);
}
