// The driver of the language tests: every tests/scripts/*.cs file is one test. A script
// states its expectations with the native functions below and ends with testDone(), so a
// script that stops early (a syntax error drops the statements after it) fails.
//
//   check(condition, description)            fails when the condition is false
//   checkEqual(actual, expected, description) fails when the texts differ
//   testLogged(fragment)                     whether a line logged since the script
//                                            started (or testClearLog()) contains it
//   testClearLog()
//   testDone()
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/callStack.h"
#include "console/scriptEvalState.h"
#include "console/stringStack.h"
#include "platform/platformString.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ScriptRun {
    std::vector<std::string> failures;
    std::unique_ptr<CapturedLog> log = std::make_unique<CapturedLog>();
    bool done = false;
};

ScriptRun* gRun = nullptr;

void fail(const std::string& description) {
    if (gRun) {
        gRun->failures.push_back(description + "  [" + Con::getCallStackString(-1, nullptr, 0) +
                                 "]");
    }
}

std::vector<std::string> scriptFiles() {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ENV_TEST_SCRIPTS_DIR, error)) {
        if (entry.path().extension() == ".cs") {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string testName(const testing::TestParamInfo<std::string>& info) {
    std::string name = std::filesystem::path(info.param).stem().string();
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !isAlnumChar(U8(c)); }, '_');
    return name;
}

class ScriptFile : public testing::TestWithParam<std::string> {};

} // namespace

ConsoleFunction(check, void, 3, 3, "check(condition, description)") {
    if (!stringToBool(argv[1])) {
        fail(argv[2]);
    }
}

ConsoleFunction(checkEqual, void, 4, 4, "checkEqual(actual, expected, description)") {
    if (std::string(argv[1]) != argv[2]) {
        fail(std::string(argv[3]) + ": got \"" + argv[1] + "\", expected \"" + argv[2] + "\"");
    }
}

ConsoleFunction(testLogged, bool, 2, 2, "testLogged(fragment)") {
    return gRun && !gRun->log->containing(argv[1]).empty();
}

ConsoleFunction(testClearLog, void, 1, 1, "testClearLog()") {
    if (gRun) {
        gRun->log = std::make_unique<CapturedLog>();
    }
}

ConsoleFunction(testDone, void, 1, 1, "testDone()") {
    if (gRun) {
        gRun->done = true;
    }
}

TEST_P(ScriptFile, PassesItsChecks) {
    std::string text = readFile(GetParam());
    ASSERT_FALSE(text.empty()) << GetParam();
    std::string name = "scripts/" + std::filesystem::path(GetParam()).filename().string();
    ScriptRun run;
    gRun = &run;
    Con::evaluateScript(text.c_str(), false, name.c_str());
    gRun = nullptr;
    EXPECT_TRUE(run.done) << name << " did not reach testDone()";
    for (const std::string& failure : run.failures) {
        ADD_FAILURE() << name << ": " << failure;
    }
    EXPECT_EQ(gStringStack.startCount(), 0u);
    EXPECT_EQ(gEvalState.frameCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptFile, testing::ValuesIn(scriptFiles()), testName);
