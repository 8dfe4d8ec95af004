// The program-control script functions: "call", "export", "deleteVariables" and
// "isDefined".
#include "console/consoleVariables.h"
#include "console/namespace.h"
#include "console/scriptEvalState.h"
#include "console/simObject.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "globalCall.h"
#include "support/capturedLog.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A script function's frame for the test's lifetime.
class ScopedFrame {
public:
    // Pairs the push with a pop in the destructor, so the frame is removed even when a fatal
    // assertion leaves the test early. Without a frame a "%" name has nowhere to live, and
    // isDefined logs an error, as the "%local" row below expects.
    ScopedFrame() { gEvalState.pushFrame(internString("probe"), Namespace::global()); }
    ~ScopedFrame() { gEvalState.popFrame(); }
};

} // namespace

TEST(ProgramFunctions, CallRunsTheNamedFunction) {
    EXPECT_EQ(call({"call", "fileExt", "a/b.cs"}), ".cs");
    // The first element is the function to run and the rest are its arguments, so here "call" runs
    // "call", which runs fileName on the path.
    EXPECT_EQ(call({"call", "call", "fileName", "a/b.cs"}), "b.cs");

    CapturedLog log;
    // An unknown function gives an empty result and one logged line; nothing is thrown.
    EXPECT_EQ(call({"call", "noSuchFunction", "x"}), "");
    EXPECT_EQ(log.containing("noSuchFunction: Unknown command.").size(), 1u);
}

TEST(ProgramFunctions, ExportWritesMatchingGlobalsAndDeleteRemovesThem) {
    WorkingFolder working;
    ResManager::create(true);
    Con::setVariableValue("$Export::b", "two");
    Con::setVariableValue("$Export::a", "one");
    Con::setVariableValue("$Other::c", "three");

    // The file lists $Export::a before $Export::b although b was set first, so the order written
    // is not the order of setting. The folder "prefs" is made on the way.
    call({"export", "$Export::*", "prefs/out.cs"});
    // The last argument "1" adds to the end of the file, while "0" further down starts the file
    // over.
    call({"export", "$Other::*", "prefs/out.cs", "1"});
    EXPECT_EQ(TempDir::read(working.folder().file("prefs/out.cs")),
              "$Export::a = \"one\";\r\n$Export::b = \"two\";\r\n$Other::c = \"three\";\r\n");
    call({"export", "$Other::*", "prefs/out.cs", "0"});
    EXPECT_EQ(TempDir::read(working.folder().file("prefs/out.cs")), "$Other::c = \"three\";\r\n");

    {
        CapturedLog log;
        // With no file named, the matching variables go to the log instead.
        call({"export", "$Export::a"});
        EXPECT_EQ(log.containing("$Export::a = \"one\";").size(), 1u);
        call({"export", "$Export::*", "../escape.cs"});
        EXPECT_EQ(log.containing("Unable to open file '../escape.cs").size(), 1u);
    }

    // The pattern is in lower case and still removes $Export::a, while $Other::c stays.
    call({"deleteVariables", "$export::*"});
    EXPECT_EQ(call({"isDefined", "$Export::a"}), "0");
    EXPECT_EQ(call({"isDefined", "$Other::c"}), "1");
    call({"deleteVariables", "$Other::*"});
    ResManager::destroy();
}

TEST(ProgramFunctions, IsDefinedOfGlobalsAndObjects) {
    SimObject* probe = new SimObject();
    probe->setObjectName("IsDefinedProbe");
    ASSERT_TRUE(probe->addToSim());
    // Kept in a variable because a row below stores its c_str() pointer, which must stay valid
    // until the loop is done.
    const std::string probeId = std::to_string(probe->getId());
    struct Row {
        std::vector<const char*> call;
        const char* result;
        const char* error; // a fragment of the one error line expected, or null
    };
    // The rows share state and must run in this order. The third answers "0" because $IsDef::x was
    // undefined when asked, but leaves it holding 5, so the fourth finds it, spelled in another
    // case.
    const Row rows[] = {
        {{"isDefined", ""}, "0", "did you forget to put quotes around the variable name?"},
        {{"isDefined", "$IsDef::x"}, "0", nullptr},
        {{"isDefined", "$IsDef::x", "5"}, "0", nullptr}, // defines it
        {{"isDefined", "$isdef::X"}, "1", nullptr},
        {{"isDefined", "IsDefinedProbe"}, "1", nullptr},
        {{"isDefined", "isdefinedprobe"}, "1", nullptr},
        {{"isDefined", probeId.c_str()}, "1", nullptr},
        {{"isDefined", "0"}, "0", nullptr},
        {{"isDefined", "NoSuchObject"}, "0", nullptr},
        {{"isDefined", "NoSuchObject", "1"},
         "0",
         "cisDefined() - can't assign a value to a variable of the form \"NoSuchObject\""},
        {{"isDefined", "%local"}, "0", "cisDefined() - no local variable frame."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.call[1]) + (row.call.size() > 2 ? " with a value" : ""));
        CapturedLog log;
        EXPECT_EQ(call(row.call), row.result);
        // A row without an expected error must log nothing at all.
        EXPECT_EQ(log.lines().size(), row.error ? 1u : 0u);
        if (row.error) {
            EXPECT_EQ(log.containing(row.error).size(), 1u);
        }
    }
    // The std::string makes this a comparison of text; two char pointers would be compared by
    // address.
    EXPECT_EQ(Con::getVariableValue("$IsDef::x"), std::string("5"));
    call({"deleteVariables", "$IsDef::*"});
    probe->deleteSelf();
}

TEST(ProgramFunctions, IsDefinedOfLocalsInsideAFunction) {
    ScopedFrame frame;
    EXPECT_EQ(call({"isDefined", "%count"}), "0");
    // Answers for the state before the call, hence "0", and then stores 3 in the frame, where the
    // next two checks find it.
    EXPECT_EQ(call({"isDefined", "%count", "3"}), "0");
    EXPECT_EQ(call({"isDefined", "%COUNT"}), "1");
    EXPECT_STREQ(gEvalState.topFrame()->getVariable(internString("%count")), "3");
    // Locals and globals are apart.
    EXPECT_EQ(call({"isDefined", "$count"}), "0");
}
