// Console start-up and stop, and native code calling into script.
#include "console/consoleStartup.h"

#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleLogger.h"
#include "console/consoleObject.h"
#include "console/consoleVariables.h"
#include "console/logFile.h"
#include "console/sim.h"
#include "console/simObject.h"
#include "support/capturedLog.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Runs the real console start-up against a stopped console and checks what it leaves in script
// variables, the logger and its return value. The fixture stops the console around each of its
// tests, because start-up on a running console keeps the existing state. The remaining tests use
// the running console to pass arguments from native code into script and back. For the limit
// tests, a function and a method with no argument limits return argc, so the result shows how many
// texts arrived.
ConsoleFunction(testCountCallTexts, S32, 0, 0, "") {
    return argc;
}

ConsoleMethod(SimObject, testCountMethodTexts, S32, 0, 0, "") {
    return argc;
}

namespace {

// The test environment starts the pieces of the console itself; these tests run the real
// start-up on a stopped console and give the environment its class tables back.
class ConsoleStartup : public testing::Test {
protected:
    // The test environment has the console running already, and start-up would then leave it as it
    // is.
    void SetUp() override { stop(); }
    void TearDown() override {
        stop();
        AbstractClassRep::initAllClasses();
    }
    // Does nothing on a stopped console, so a test may stop the console itself and still go
    // through TearDown.
    static void stop() {
        if (Con::isActive()) {
            Con::stopConsole();
        }
    }
    static std::string variable(const std::string& name) {
        return Con::getVariableValue(name.c_str());
    }

    // A log file, were one opened, would land here.
    WorkingFolder mWorking;
};

// Expands the index sequence into that many "a" arguments; the comma expression drops each index
// and keeps the text. The count passed is one higher because it includes the function name: 127
// indices give 128.
template <size_t... Index> std::string callWithTexts(std::index_sequence<Index...>) {
    return Con::executeFunction(S32(sizeof...(Index) + 1), "testCountCallTexts",
                                ((void)Index, "a")...);
}

// The count covers the method name and the "a" texts but not the object id, which the call adds
// itself. With 126 indices it passes 127, and the method sees an argc of 128.
template <size_t... Index>
std::string callMethodWithTexts(SimObject* object, std::index_sequence<Index...>) {
    return Con::executeObjectMethod(object, S32(sizeof...(Index) + 1), "testCountMethodTexts",
                                    ((void)Index, "a")...);
}

} // namespace

TEST_F(ConsoleStartup, SetsTheCommandLineVariablesBeforeTheLogOptionsMarkThem) {
    const char* argv[] = {"Environment", "-log", "startup.log", "-logMode", "0", "-other"};
    // Set to "1" beforehand so that the "0" read after start-up must come from the native boolean
    // bound to the name, not from a variable that was never set.
    Con::setVariableValue("$Con::WarnUndefinedVariables", "1");
    ASSERT_TRUE(Con::startUp(6, argv));
    EXPECT_TRUE(Con::isActive());
    EXPECT_EQ(variable("$Game::argc"), "6");
    // Both options and their values are marked used; the program name and the unknown "-other"
    // stay "0". Marks made before the variables were set would have been overwritten with "0".
    const char* const used[] = {"0", "1", "1", "1", "1", "0"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(variable("$Game::argv" + std::to_string(i)), argv[i]);
        EXPECT_EQ(variable("$Game::argUsed" + std::to_string(i)), used[i]);
    }
    EXPECT_EQ(variable("$Con::Prompt"), "% ");
    // Bound to native booleans, which start false and read back as 0 or 1.
    EXPECT_EQ(variable("$Con::WarnUndefinedVariables"), "0");
    EXPECT_EQ(variable("$LoadingNonCacheableObjects"), "0");
    Con::setVariableValue("$LoadingNonCacheableObjects", "true");
    EXPECT_EQ(variable("$LoadingNonCacheableObjects"), "1");

    ConsoleLogger* logger = Con::getConsoleLogger();
    ASSERT_NE(logger, nullptr);
    EXPECT_STREQ(logger->getErrOrWarnScriptCallback(), "onGConsoleLoggerWarnOrError");
    EXPECT_EQ(logger->getLevel(Con::LogSystem::Script), U32(Con::LevelInfo));
    // The size is read under the lock, which is released before logging because the new line has
    // to enter the same queue.
    U32 queued = logger->lockQueue().size();
    logger->unlockQueue();
    Con::logInfo("a line for the console logger");
    // An EXPECT carries on after a failure, so the unlock below still runs; an ASSERT here would
    // leave the test with the queue locked.
    EXPECT_EQ(logger->lockQueue().size(), queued + 1);
    logger->unlockQueue();
}

TEST_F(ConsoleStartup, ASecondStartUpChangesNothing) {
    const char* first[] = {"Environment", "-logMode", "0"};
    const char* second[] = {"Again"};
    ASSERT_TRUE(Con::startUp(3, first));
    ConsoleLogger* logger = Con::getConsoleLogger();
    // Returns true as the first call did, but ignores its arguments: argc stays "3" instead of
    // becoming "1", and the logger is the same object.
    EXPECT_TRUE(Con::startUp(1, second));
    EXPECT_EQ(Con::getConsoleLogger(), logger);
    EXPECT_EQ(variable("$Game::argc"), "3");
    Con::stopConsole();
    EXPECT_FALSE(Con::isActive());
    EXPECT_EQ(Con::getConsoleLogger(), nullptr);
}

TEST_F(ConsoleStartup, AWrongLogOptionFailsStartUp) {
    struct Case {
        std::vector<const char*> argv;
        const char* logged;
        const char* valueUsed; // "$Game::argUsed2"
    };
    const Case cases[] = {
        {{"Environment", "-logMode", "bogus"}, "invalid log mode: bogus", "0"},
        {{"Environment", "-logLevel", "9"}, "invalid log level: 9", "0"},
        {{"Environment", "-logMode"}, "no log mode specified", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        std::vector<const char*> argv = c.argv;
        // A failed start-up still leaves the console active, so each case has to stop it before
        // the next one can start.
        stop();
        // The last case has only arguments 0 and 1, so nothing sets this variable for it. Clearing
        // it keeps a "0" from an earlier case from showing.
        Con::setVariableValue("$Game::argUsed2", "");
        CapturedLog log;
        EXPECT_FALSE(Con::startUp(S32(argv.size()), argv.data()));
        EXPECT_TRUE(Con::isActive());
        EXPECT_EQ(log.containing(c.logged).size(), 1u);
        // The option itself counts as used even when its value is rejected or absent; the rejected
        // value keeps "0".
        EXPECT_EQ(variable("$Game::argUsed1"), "1");
        EXPECT_EQ(variable("$Game::argUsed2"), c.valueUsed);
    }
}

TEST(NativeCallsIntoScript, FunctionsAndMethodsGetTheirArguments) {
    Con::evaluateScript(R"(
function nativeJoin(%a, %b) { return %a @ "|" @ %b; }
function NativeTarget::describe(%this, %x, %y) {
   return %this.getName() @ ":" @ %x @ ":" @ %y @ ":" @ (%this == %this.getId());
}
new ScriptObject(NativeCallObject) { class = "NativeTarget"; };
)",
                        false, "tests/nativeCalls.cs");
    SimObject* object = Sim::lookupObject("NativeCallObject");
    ASSERT_NE(object, nullptr);
    const char* functionArgv[] = {"nativeJoin", "p", "q"};
    // Con::execute takes the object id's place as part of the array, so slot 1 is left blank and
    // the count is 4. Con::executeObjectMethod leaves that slot out and passes 3 for the same two
    // arguments.
    const char* methodArgv[] = {"describe", "", "a", "b"};
    EXPECT_STREQ(Con::executeFunction(3, "nativeJoin", "x", "y"), "x|y");
    EXPECT_STREQ(Con::callFunction(3, functionArgv), "p|q");
    EXPECT_STREQ(Con::executeObjectMethod(object, 3, "describe", "1", "2"),
                 "NativeCallObject:1:2:1");
    EXPECT_STREQ(Con::execute(object, 4, methodArgv), "NativeCallObject:a:b:1");
    EXPECT_STREQ(Con::evaluateScript("return nativeJoin(1, 2);", false, nullptr), "1|2");
    object->deleteSelf();
}

// The variable-argument forms hold at most 128 texts, the method's object id included.
TEST(NativeCallsIntoScript, NoMoreThan128Texts) {
    SimObject* object = new SimObject;
    ASSERT_TRUE(object->addToSim());
    {
        CapturedLog log;
        EXPECT_EQ(callWithTexts(std::make_index_sequence<127>()), "128");
        EXPECT_EQ(callMethodWithTexts(object, std::make_index_sequence<126>()), "128");
        EXPECT_TRUE(log.lines().empty());
    }
    CapturedLog log;
    // One text over the limit: 128 plus the function name, or 127 plus the method name and object
    // id, makes 129. The call is dropped with an empty result and one log line.
    EXPECT_EQ(callWithTexts(std::make_index_sequence<128>()), "");
    EXPECT_EQ(callMethodWithTexts(object, std::make_index_sequence<127>()), "");
    EXPECT_EQ(log.containing("Con::executeFunction: 129 texts").size(), 1u);
    EXPECT_EQ(log.containing("Con::executeObjectMethod: 129 texts").size(), 1u);
    object->deleteSelf();
}
