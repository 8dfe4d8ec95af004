// Native calls into script functions and object methods.
#include "console/consoleCall.h"

#include "console/consoleFunctions.h"
#include "console/scriptEvalState.h"
#include "console/sim.h"
#include "support/capturedLog.h"
#include "console/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::vector<std::string> gCallArgs;
SimObject* gCurrentObjectSeen = nullptr;
} // namespace

ConsoleFunction(testRecordCall, void, 0, 0, "") {
    gCallArgs.assign(argv, argv + argc);
}

ConsoleMethod(SimObject, testRecordMethod, void, 0, 0, "") {
    gCallArgs.assign(argv, argv + argc);
    gCurrentObjectSeen = gEvalState.thisObject;
}

ConsoleMethod(SimObject, testDeleteSelf, void, 2, 2, "") {
    object->deleteSelf();
}

// Calls the method on the object named by the argument, then reports its own argv[1].
ConsoleMethod(SimObject, testNestedCall, const char*, 3, 3, "") {
    Con::executeObjectMethod(Sim::lookupObject(argv[2]), 1, "testRecordMethod");
    return argv[1];
}

TEST(ConsoleCall, FunctionsGetTheirArgumentsAndUnknownNamesWarn) {
    gCallArgs.clear();
    EXPECT_STREQ(Con::executeFunction(3, "testRecordCall", "a", "b"), "");
    EXPECT_EQ(gCallArgs, (std::vector<std::string>{"testRecordCall", "a", "b"}));

    CapturedLog log;
    EXPECT_STREQ(Con::executeFunction(1, "noSuchFunctionAnywhere"), "");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find(
                  "noSuchFunctionAnywhere: Unknown command. (no scope) <- (no scope)"),
              std::string::npos);
}

TEST(ConsoleCall, MethodsGetTheObjectIdFirst) {
    SimObject* object = registered(new SimObject);
    ASSERT_TRUE(object);
    gCallArgs.clear();
    gCurrentObjectSeen = nullptr;
    Con::executeObjectMethod(object, 2, "testRecordMethod", "t");
    EXPECT_EQ(gCallArgs, (std::vector<std::string>{"testRecordMethod", idText(object), "t"}));
    EXPECT_EQ(gCurrentObjectSeen, object);
    EXPECT_EQ(gEvalState.thisObject, nullptr);

    CapturedLog log;
    EXPECT_STREQ(Con::executeObjectMethod(object, 1, "noSuchMethodAnywhere"), "");
    EXPECT_TRUE(log.lines().empty());
    object->deleteSelf();
}

TEST(ConsoleCall, AnUnregisteredObjectHasNoNamespace) {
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
        gEvalState.thisObject = c.outerIsTheObject ? object : other;
        Con::executeObjectMethod(object, 1, "testDeleteSelf");
        SimObject* restored = gEvalState.thisObject;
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
