// Native calls into script functions and object methods.
#include "console/consoleCall.h"

#include "console/consoleFunctions.h"
#include "console/namespace.h"
#include "console/scriptEvalState.h"
#include "console/sim.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"
#include "console/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// What the recording functions last saw. The arguments are copied into strings so a test can
// compare them after the call has returned; tests clear them first where a stale value could pass
// for a new one.
std::vector<std::string> gCallArgs;
SimObject* gCurrentObjectSeen = nullptr;
} // namespace

// The 0, 0 bounds set no limit on the argument count: the tests pass three entries and expect all
// of them to arrive.
ConsoleFunction(testRecordCall, void, 0, 0, "") {
    gCallArgs.assign(argv, argv + argc);
}

ConsoleMethod(SimObject, testRecordMethod, void, 0, 0, "") {
    gCallArgs.assign(argv, argv + argc);
    gCurrentObjectSeen = gEvalState.thisObject;
}

// The counts include the method name and the object id, so 2, 2 means a call with no arguments of
// its own. The object is gone when this returns, so the caller must not touch it afterwards.
ConsoleMethod(SimObject, testDeleteSelf, void, 2, 2, "") {
    object->deleteSelf();
}

// Calls the method on the object named by the argument, then reports its own argv[1].
ConsoleMethod(SimObject, testNestedCall, const char*, 3, 3, "") {
    // argv[1] is read only after the inner call has put its own object's id into its arguments. If
    // both calls shared one place for the id text, the outer method would return the inner id.
    Con::executeObjectMethod(Sim::lookupObject(argv[2]), 1, "testRecordMethod");
    return argv[1];
}

// The name counts as an argument, so 3, 3 accepts exactly two values. The usage text is the second
// line reported when the count is wrong.
ConsoleFunction(testTakesTwo, S32, 3, 3, "testTakesTwo(a, b)") {
    return 2;
}

TEST(ConsoleCall, FunctionsGetTheirArgumentsAndUnknownNamesWarn) {
    gCallArgs.clear();
    // The count of 3 includes the function name. A void function yields an empty string, not null.
    EXPECT_STREQ(Con::executeFunction(3, "testRecordCall", "a", "b"), "");
    EXPECT_EQ(gCallArgs, (std::vector<std::string>{"testRecordCall", "a", "b"}));

    CapturedLog log;
    EXPECT_STREQ(Con::executeFunction(1, "noSuchFunctionAnywhere"), "");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find(
                  "noSuchFunctionAnywhere: Unknown command. (no scope) <- (no scope)"),
              std::string::npos);
}

// call() keeps the function it found last by name: a new definition, a package activated
// over it and deactivated again, another spelling of the name, a name too long to keep and
// one that names nothing are each found afresh.
TEST(ConsoleCall, CallByNameFindsTheFunctionDefinedNow) {
    const std::string longName(80, 'q');
    run("function testCalledByName() { return 1; }"
        "function " + longName + "() { return \"long\"; }");
    // Two calls in one expression: the second goes through the function remembered by the first,
    // and joining 1 and 1 gives 11.
    EXPECT_EQ(run("return call(\"testCalledByName\") @ call(\"testCalledByName\");"), "11");
    run("function testCalledByName() { return 2; }");
    EXPECT_EQ(run("return call(\"testCalledByName\");"), "2");
    run("package TestCalledByNamePackage { function testCalledByName() { return 3; } };"
        "activatePackage(TestCalledByNamePackage);");
    EXPECT_EQ(run("return call(\"testCalledByName\");"), "3");
    // Deactivating uncovers the second definition, so the answer is 2 and not the 1 from the
    // definition it replaced.
    run("deactivatePackage(TestCalledByNamePackage);");
    EXPECT_EQ(run("return call(\"testCalledByName\");"), "2");
    EXPECT_EQ(run("return call(\"TESTCALLEDBYNAME\");"), "2");
    EXPECT_EQ(run("return call(\"" + longName + "\") @ call(\"" + longName + "\");"),
              "longlong");
    CapturedLog log;
    // A miss gives an empty string, so the joined result is just the 2 of the following hit. The
    // miss must neither stick nor be answered by the function remembered before it.
    EXPECT_EQ(run("return call(\"testCalledByNameNot\") @ call(\"testCalledByName\");"), "2");
    EXPECT_EQ(log.containing("testCalledByNameNot: Unknown command.").size(), 1u);
}

TEST(ConsoleCall, MethodsGetTheObjectIdFirst) {
    SimObject* object = registered(new SimObject);
    ASSERT_TRUE(object);
    gCallArgs.clear();
    gCurrentObjectSeen = nullptr;
    // The caller passes a count of 2, the name and t. The id is inserted between them, so the
    // method receives three entries.
    Con::executeObjectMethod(object, 2, "testRecordMethod", "t");
    EXPECT_EQ(gCallArgs, (std::vector<std::string>{"testRecordMethod", idText(object), "t"}));
    EXPECT_EQ(gCurrentObjectSeen, object);
    // The current object is set for the length of the call and then returns to its former value,
    // here null.
    EXPECT_EQ(gEvalState.thisObject, nullptr);

    CapturedLog log;
    // Unlike an unknown function, an unknown method on an object gives an empty string without a
    // warning.
    EXPECT_STREQ(Con::executeObjectMethod(object, 1, "noSuchMethodAnywhere"), "");
    EXPECT_TRUE(log.lines().empty());
    object->deleteSelf();
}

TEST(ConsoleCall, AnUnregisteredObjectHasNoNamespace) {
    // Lives on the stack and is never registered, so its id is still 0, which is the 0 in the
    // expected message. It needs no deleteSelf.
    SimObject object;
    CapturedLog log;
    EXPECT_STREQ(Con::executeObjectMethod(&object, 1, "getId"), "");
    EXPECT_EQ(log.containing("Con::execute - 0 has no namespace: getId").size(), 1u);
}

TEST(ConsoleCall, ANestedCallLeavesTheOuterObjectIdAlone) {
    SimObject* outer = registered(new SimObject);
    SimObject* inner = registered(new SimObject, "NestedInner");
    ASSERT_TRUE(outer && inner);
    EXPECT_STREQ(Con::executeObjectMethod(outer, 2, "testNestedCall", "NestedInner"),
                 idText(outer).c_str());
    // Shows that the inner call really ran, and with the inner object's id.
    EXPECT_EQ(gCallArgs[1], idText(inner));
    outer->deleteSelf();
    inner->deleteSelf();
}

TEST(ConsoleCall, AnObjectDeletedByItsOwnMethodIsNotRestoredAsCurrent) {
    SimObject* other = registered(new SimObject);
    struct Case {
        bool outerIsTheObject;
    };
    for (const Case& c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.outerIsTheObject);
        SimObject* object = registered(new SimObject);
        ASSERT_TRUE(object && other);
        // Set by hand to play the part of an outer call that is already running on this object.
        gEvalState.thisObject = c.outerIsTheObject ? object : other;
        Con::executeObjectMethod(object, 1, "testDeleteSelf");
        SimObject* restored = gEvalState.thisObject;
        // Reset before the checks so that no later test starts with this pointer as its current
        // object.
        gEvalState.thisObject = nullptr;
        if (c.outerIsTheObject) {
            EXPECT_EQ(restored, nullptr);
        } else {
            EXPECT_EQ(restored, other);
        }
        if (restored) {
            EXPECT_EQ(restored->getId(), other->getId()); // freed memory would trip ASan
        }
    }
    other->deleteSelf();
}

// Script and native code reach a native function by one route each; both refuse a wrong
// argument count, script with errors naming the calling line, native code with warnings.
TEST(ConsoleCall, AWrongArgumentCountIsReportedByEachRoute) {
    struct Case {
        const char* route;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"script",
         {"[Err][Script ] scripts/route.cs (0): ::testTakesTwo - wrong number of arguments. "
          "(no scope)() <- (no scope)()",
          "[Err][Script ] scripts/route.cs (0): usage: testTakesTwo(a, b)"}},
        {"native",
         {"[Wrn][Script ] (null)::testTakesTwo - wrong number of arguments. (no scope)() <- "
          "(no scope)()",
          "[Wrn][Script ] usage: testTakesTwo(a, b)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        CapturedLog log;
        // Both routes fall one short of the required count of 3: script passes one value besides
        // the name, and the native count of 2 includes the name.
        std::string result = c.route == std::string("script")
                                 ? run("return testTakesTwo(1);", "scripts/route.cs")
                                 : std::string(Con::executeFunction(2, "testTakesTwo", "1"));
        EXPECT_EQ(result, "");
        std::vector<std::string> lines;
        for (const auto& line : log.lines()) {
            lines.push_back(line.text);
        }
        EXPECT_EQ(lines, c.lines);
    }
    EXPECT_EQ(run("return testTakesTwo(1, 2);"), "2");
    EXPECT_STREQ(Con::executeFunction(3, "testTakesTwo", "1", "2"), "2");
}

// A native method reads its object as its own class. Reached through a namespace chain
// that is not the object's class, it is refused rather than handed the wrong object.
TEST(ConsoleCall, AMethodIsNotCalledOnAnObjectOfAnotherClass) {
    SimObject* object = registered(new SimObject);
    ASSERT_TRUE(object);
    Namespace* own = object->getNamespace();
    // Swapping the namespace lets the lookup find SimSet's getCount for a plain SimObject, so the
    // refusal has to come from the class check and not from a failed lookup.
    object->setNamespace(Con::namespaceByName("SimSet"));
    CapturedLog log;
    EXPECT_STREQ(Con::executeObjectMethod(object, 1, "getCount"), "");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text,
              "[Err][Script ] SimSet::getCount needs an object of class SimSet; not called.");
    // The object gets its own namespace back before it is deleted.
    object->setNamespace(own);
    object->deleteSelf();
}
