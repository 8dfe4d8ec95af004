// Page scripting through the page object: the property and method tables, the refused
// methods, the argument kinds and the value conversions in both directions.
#include "pluginFixture.h"
#include "worldControlTable.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace WorldControlTable;

namespace {

// The tests call the page object's class functions as a page script would, and compare what the
// control records (dispatch id, kind, argument types and values) with the expected row. Small
// helpers build the script values; a string value only points at the caller's text. In the other
// direction controlRecord() holds the control's answers by dispatch id, and strings that come back
// to the page must be freed with freeVariant, or the fixture's leak check fails. BridgeTest
// attaches the control, takes one reference to the page object and clears the recorded calls, so
// each of its tests starts from an empty record.
NPVariant stringValue(const char* text) {
    NPVariant value = {};
    value.type = NPVariantType::String;
    value.value.stringValue = {text, static_cast<U32>(std::strlen(text))};
    return value;
}

NPVariant intValue(S32 number) {
    NPVariant value = {};
    value.type = NPVariantType::Int32;
    value.value.intValue = number;
    return value;
}

// A script number can arrive as Int32 or as Double, and the bridge treats the two as different
// kinds, so the tests need a helper for each.
NPVariant doubleValue(double number) {
    NPVariant value = {};
    value.type = NPVariantType::Double;
    value.value.doubleValue = number;
    return value;
}

NPVariant boolValue(bool truth) {
    NPVariant value = {};
    value.type = NPVariantType::Bool;
    value.value.boolValue = truth;
    return value;
}

// These 21 names are written out rather than taken from the table, so a method whose rule changes
// there is noticed by the tests.
const char* const refusedMethods[] = {
    "getNode", "addRoute", "deleteRoute", "createNode", "addNode", "getWorld", "setNodeName",
    "getNodeName", "getEventOut", "getEventIn", "removeNode", "setObserver",
    "getViewpointByValue", "getNodeBoundingBox", "computeRayHit", "setMyAvatarNode",
    "getMyAvatarNode", "setViewpointFollow", "getObject", "createVoiceChatObject", "load"};

} // namespace

// Adds an attached control and the page object to the plug-in fixture. SetUp uses ASSERT, so it
// stops at the first step that fails.
class BridgeTest : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        ASSERT_EQ(attach(), NPERR_NO_ERROR);
        object = scriptable();
        ASSERT_NE(object, nullptr);
        // Forgets the observer call that the attach made.
        controlRecord().calls.clear();
    }
    void TearDown() override {
        // The page's reference is given back before the base class destroys the instance and
        // checks for leaks.
        testBrowser().funcs().releaseobject(object);
        PluginFixture::TearDown();
    }
    NPIdentifier id(const char* name) { return testBrowser().id(name); }
    bool invoke(const char* name, const std::vector<NPVariant>& args, NPVariant& result) {
        return object->_class->invoke(object, id(name), args.data(),
                                      static_cast<U32>(args.size()), &result);
    }
    const RecordedCall& onlyCall() {
        // EXPECT does not stop the test, so at(0) below throws if there was no call. The returned
        // reference points into the record and is valid only until the calls are cleared.
        EXPECT_EQ(controlRecord().calls.size(), 1u);
        return controlRecord().calls.at(0);
    }

    NPObject* object = nullptr;
};

TEST(WorldControlTable, MethodsAreNumberedFromFifteen) {
    EXPECT_STREQ(methods[0].name, "OnNextViewpoint");
    EXPECT_STREQ(methods[94].name, "groupChat");
    // The id is 15 plus the index in the table: 15 + 8 = 23 and 15 + 94 = 109. Moving an entry
    // therefore changes the ids of the entries it passes.
    EXPECT_EQ(methodDispatchId(8), 23);
    EXPECT_EQ(methodDispatchId(94), 109);
    U32 refused = 0, answersFalse = 0;
    for (const Method& method : methods) {
        // Each comparison adds 1 when it holds.
        refused += method.rule == Rule::Refused;
        answersFalse += method.rule == Rule::AnswersFalse;
    }
    // Of the 95 methods, 21 are refused and 3 answer false, which leaves 71 that are bridged to
    // the control.
    EXPECT_EQ(refused, 21u);
    EXPECT_EQ(answersFalse, 3u);
}

TEST_F(BridgeTest, ListsAllPropertiesAndTheUnrefusedMethods) {
    for (const Property& property : properties) {
        EXPECT_TRUE(object->_class->hasProperty(object, id(property.name))) << property.name;
    }
    U32 listed = 0;
    for (const Method& method : methods) {
        listed += object->_class->hasMethod(object, id(method.name));
    }
    // 95 less the 21 refused. The three that answer false are still listed, as replaceWorld shows
    // below.
    EXPECT_EQ(listed, 74u);
    for (const char* name : refusedMethods) {
        EXPECT_FALSE(object->_class->hasMethod(object, id(name))) << name;
    }
    EXPECT_TRUE(object->_class->hasMethod(object, id("replaceWorld")));
    // Properties and methods are separate: a name from one table is not found in the other. A null
    // identifier is found in neither.
    EXPECT_FALSE(object->_class->hasMethod(object, id("url")));
    EXPECT_FALSE(object->_class->hasProperty(object, id("loadURL")));
    EXPECT_FALSE(object->_class->hasMethod(object, nullptr));
    EXPECT_FALSE(object->_class->hasProperty(object, nullptr));
    EXPECT_FALSE(object->_class->removeProperty(object, id("url")));
    NPVariant result = {};
    EXPECT_FALSE(object->_class->invokeDefault(object, nullptr, 0, &result));
}

TEST_F(BridgeTest, RefusedAndAnswersFalseMethodsNeverReachTheControl) {
    std::vector<const char*> names(std::begin(refusedMethods), std::end(refusedMethods));
    // These three are listed as methods but fail when called, just like the refused ones.
    names.insert(names.end(), {"replaceWorld", "createVrmlFromString", "createVrmlFromURL"});
    for (const char* name : names) {
        SCOPED_TRACE(name);
        NPVariant result = {};
        EXPECT_FALSE(invoke(name, {stringValue("a"), stringValue("b"), doubleValue(1)}, result));
    }
    // Checked once after the loop, so it covers all 24 names.
    EXPECT_TRUE(controlRecord().calls.empty());
}

TEST_F(BridgeTest, PropertyGetsConvertByType) {
    struct Case { const char* name; S32 dispatchId; DispatchValue answer; NPVariantType kind;
                  S32 integer; double real; const char* text; };
    // The kind column tells which of integer, real and text counts; the others are fillers. A
    // 16-bit 0xFFFF reads as -1 because its sign is extended. The unsigned colour 0xFF00FF00 keeps
    // its bits, so the page sees it as a negative Int32.
    const Case cases[] = {
        {"ReadyState", -525, DispatchValue::makeInteger(DispatchType::I4, 4),
         NPVariantType::Int32, 4, 0, nullptr},
        {"headlight", 4, DispatchValue::makeInteger(DispatchType::I2, 0xFFFF),
         NPVariantType::Int32, -1, 0, nullptr},
        {"walkSpeed", 5, DispatchValue::makeReal(1.5f), NPVariantType::Double, 0, 1.5, nullptr},
        {"gravity", 14, DispatchValue::makeInteger(DispatchType::I1, 1), NPVariantType::Bool, 1,
         0, nullptr},
        {"Enabled", -514, DispatchValue::makeInteger(DispatchType::I1, 0), NPVariantType::Bool,
         0, 0, nullptr},
        {"BackColor", -501, DispatchValue::makeInteger(DispatchType::UI4, S32(0xFF00FF00)),
         NPVariantType::Int32, S32(0xFF00FF00), 0, nullptr},
        {"version", 200, DispatchValue::makeString("5.1"), NPVariantType::String, 0, 0, "5.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controlRecord().calls.clear();
        // Has to be in place before the get, which asks the control for this id.
        controlRecord().answers[c.dispatchId] = c.answer;
        NPVariant result = {};
        ASSERT_TRUE(object->_class->getProperty(object, id(c.name), &result));
        EXPECT_EQ(onlyCall().dispatchId, c.dispatchId);
        EXPECT_EQ(onlyCall().kind, DispatchKind::PropertyGet);
        ASSERT_EQ(result.type, c.kind);
        if (c.kind == NPVariantType::Int32) {
            EXPECT_EQ(result.value.intValue, c.integer);
        } else if (c.kind == NPVariantType::Bool) {
            EXPECT_EQ(result.value.boolValue, c.integer != 0);
        } else if (c.kind == NPVariantType::Double) {
            EXPECT_EQ(result.value.doubleValue, c.real);
        } else {
            EXPECT_EQ(std::string(result.value.stringValue.UTF8Characters,
                                  result.value.stringValue.UTF8Length), c.text);
            // "5.1" has length 3, so index 3 is the terminator just past the counted characters.
            EXPECT_EQ(result.value.stringValue.UTF8Characters[3], '\0');
            // The text was allocated from the browser and now belongs to the caller.
            testBrowser().freeVariant(result);
        }
    }
}

TEST_F(BridgeTest, PropertySetsNeedTheTablesKind) {
    struct Case { const char* name; NPVariant value; bool ok; S32 dispatchId;
                  DispatchType type; S32 integer; F32 real; };
    // A value of the wrong kind is refused, not converted: walkSpeed takes a Double and not an
    // Int32. Integers are cut to 16 bits for headlight, so 0x12345 becomes 0x2345 and 0xFFFF
    // becomes -1. True is put as 255, not 1. version and ReadyState are refused even with the kind
    // they are read as.
    const Case cases[] = {
        {"walkSpeed", doubleValue(1.5), true, 5, DispatchType::R4, 0, 1.5f},
        {"walkSpeed", intValue(1), false, 5, DispatchType::Void, 0, 0},
        {"headlight", intValue(0x12345), true, 4, DispatchType::I2, 0x2345, 0},
        {"headlight", intValue(0xFFFF), true, 4, DispatchType::I2, -1, 0},
        {"gravity", boolValue(true), true, 14, DispatchType::I1, 255, 0},
        {"gravity", boolValue(false), true, 14, DispatchType::I1, 0, 0},
        {"gravity", intValue(1), false, 14, DispatchType::Void, 0, 0},
        {"BackColor", intValue(-1), true, -501, DispatchType::UI4, -1, 0},
        {"url", doubleValue(2), false, 1, DispatchType::Void, 0, 0},
        {"version", stringValue("6"), false, 200, DispatchType::Void, 0, 0},
        {"ReadyState", intValue(4), false, -525, DispatchType::Void, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controlRecord().calls.clear();
        EXPECT_EQ(object->_class->setProperty(object, id(c.name), &c.value), c.ok);
        if (!c.ok) {
            // A refused put must not reach the control at all.
            EXPECT_TRUE(controlRecord().calls.empty());
            continue;
        }
        const RecordedCall& call = onlyCall();
        EXPECT_EQ(call.dispatchId, c.dispatchId);
        EXPECT_EQ(call.kind, DispatchKind::PropertyPut);
        ASSERT_EQ(call.args.size(), 1u);
        EXPECT_EQ(call.args[0].type, c.type);
        EXPECT_EQ(call.args[0].integer, c.integer);
        EXPECT_EQ(call.args[0].real, c.real);
    }
    NPVariant speed = {};
    // The refused put of 1 has not replaced the 1.5 that was accepted before it.
    ASSERT_TRUE(object->_class->getProperty(object, id("walkSpeed"), &speed));
    EXPECT_EQ(speed.value.doubleValue, 1.5);
    NPVariant url = stringValue("http://w/x.wrl");
    EXPECT_TRUE(object->_class->setProperty(object, id("url"), &url));
    // back() is needed because the get above has been recorded too.
    EXPECT_EQ(controlRecord().calls.back().args[0].text, "http://w/x.wrl");
}

TEST_F(BridgeTest, OptionalStringArgumentsBecomeEmpty) {
    struct Case { const char* name; std::vector<NPVariant> args; S32 dispatchId;
                  std::vector<std::string> texts; };
    // Strings for these methods may be left out: a missing one, or a value of another kind such as
    // the 5 or the true, becomes "". The control still gets its full number of arguments, so
    // loadURL without any arrives with two empty texts.
    const Case cases[] = {
        {"loadURL", {}, 23, {"", ""}},
        {"loadURL", {intValue(5)}, 23, {"", ""}},
        {"loadURL", {stringValue("a.wrl"), boolValue(true)}, 23, {"a.wrl", ""}},
        {"setDescription", {}, 24, {""}},
        {"setDescription", {stringValue("room")}, 24, {"room"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controlRecord().calls.clear();
        NPVariant result = {};
        ASSERT_TRUE(invoke(c.name, c.args, result));
        // A successful call to a method without a result gives the page Void.
        EXPECT_EQ(result.type, NPVariantType::Void);
        const RecordedCall& call = onlyCall();
        EXPECT_EQ(call.dispatchId, c.dispatchId);
        ASSERT_EQ(call.args.size(), c.texts.size());
        for (size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(call.args[i].type, DispatchType::BStr);
            EXPECT_EQ(call.args[i].text, c.texts[i]);
        }
    }
}

TEST_F(BridgeTest, MethodArgumentsMustMatchKindsAndCount) {
    struct Case { const char* name; std::vector<NPVariant> args; bool ok; };
    // The full argument list of setViewpointByValue: seven Doubles and then one Int32. The
    // variants below have one too few, the wrong kind in the last place, and one too many.
    const std::vector<NPVariant> eight = {doubleValue(1), doubleValue(2), doubleValue(3),
                                          doubleValue(4), doubleValue(5), doubleValue(6),
                                          doubleValue(7), intValue(8)};
    std::vector<NPVariant> seven(eight.begin(), eight.end() - 1);
    std::vector<NPVariant> lastDouble = eight;
    lastDouble[7] = doubleValue(8);
    std::vector<NPVariant> extra = eight;
    extra.push_back(stringValue("ignored"));
    // Outside the optional strings the kinds must match exactly and in order, and none may be
    // missing. Arguments beyond the method's own count are ignored, so nine values for
    // setViewpointByValue succeed.
    const Case cases[] = {
        {"setTimerInterval", {stringValue("x")}, false},
        {"setTimerInterval", {}, false},
        {"setTimerInterval", {doubleValue(10)}, false},
        {"setTimerInterval", {intValue(10)}, true},
        {"setViewpointByValue", eight, true},
        {"setViewpointByValue", seven, false},
        {"setViewpointByValue", lastDouble, false},
        {"setViewpointByValue", extra, true},
        {"ignoreAvatar", {stringValue("bob"), intValue(1)}, false},
        {"ignoreAvatar", {stringValue("bob"), boolValue(true)}, true},
        {"sendSharedEvent", {intValue(3), stringValue("e")}, true},
        {"sendSharedEvent", {stringValue("e"), intValue(3)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controlRecord().calls.clear();
        NPVariant result = {};
        EXPECT_EQ(invoke(c.name, c.args, result), c.ok);
        // A mismatch is found before the control is called, so a failed row records nothing.
        EXPECT_EQ(controlRecord().calls.size(), c.ok ? 1u : 0u);
    }
    controlRecord().calls.clear();
    NPVariant result = {};
    // Repeated with nine arguments to look at what arrives: the eight that belong to the method,
    // the Doubles as R4 and the last as I4.
    ASSERT_TRUE(invoke("setViewpointByValue", extra, result));
    const RecordedCall& call = onlyCall();
    EXPECT_EQ(call.dispatchId, 57);
    ASSERT_EQ(call.args.size(), 8u);
    EXPECT_EQ(call.args[0].type, DispatchType::R4);
    EXPECT_EQ(call.args[6].real, 7.0f);
    EXPECT_EQ(call.args[7].type, DispatchType::I4);
    EXPECT_EQ(call.args[7].integer, 8);
}

TEST_F(BridgeTest, MethodResultsConvertByType) {
    struct Case { const char* name; std::vector<NPVariant> args; S32 dispatchId;
                  DispatchValue answer; NPVariantType kind; };
    // A truth value of 255 becomes true, and the negative integer keeps its sign. An empty answer
    // gives Void.
    const Case cases[] = {
        {"getName", {}, 17, DispatchValue::makeString("Viewer"), NPVariantType::String},
        {"getCurrentSpeed", {}, 19, DispatchValue::makeReal(2.25f), NPVariantType::Double},
        {"isSceneLoaded", {}, 36, DispatchValue::makeInteger(DispatchType::I1, 255),
         NPVariantType::Bool},
        {"setTimerInterval", {intValue(5)}, 35, DispatchValue::makeInteger(DispatchType::I4, -7),
         NPVariantType::Int32},
        {"OnNextViewpoint", {}, 15, DispatchValue(), NPVariantType::Void},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controlRecord().calls.clear();
        controlRecord().answers[c.dispatchId] = c.answer;
        NPVariant result = {};
        ASSERT_TRUE(invoke(c.name, c.args, result));
        EXPECT_EQ(onlyCall().dispatchId, c.dispatchId);
        ASSERT_EQ(result.type, c.kind);
        if (c.kind == NPVariantType::String) {
            EXPECT_EQ(std::string(result.value.stringValue.UTF8Characters,
                                  result.value.stringValue.UTF8Length), "Viewer");
        } else if (c.kind == NPVariantType::Double) {
            EXPECT_EQ(result.value.doubleValue, 2.25);
        } else if (c.kind == NPVariantType::Bool) {
            EXPECT_TRUE(result.value.boolValue);
        } else if (c.kind == NPVariantType::Int32) {
            EXPECT_EQ(result.value.intValue, -7);
        }
        // The string row's text must be freed here, or the leak check in TearDown fails.
        testBrowser().freeVariant(result);
    }
}

TEST_F(BridgeTest, FailuresAnswerFalse) {
    NPVariant result = {};
    // String results need memory from the browser to be handed to the page, so both string reads
    // fail when it gives none.
    testBrowser().failAllocations = true;
    EXPECT_FALSE(invoke("getName", {}, result));
    EXPECT_FALSE(object->_class->getProperty(object, id("url"), &result));
    testBrowser().failAllocations = false;

    // Here the control itself reports failure, which the page sees as false for methods and
    // properties alike.
    controlRecord().failCalls = true;
    EXPECT_FALSE(invoke("OnNextViewpoint", {}, result));
    EXPECT_FALSE(object->_class->getProperty(object, id("ReadyState"), &result));
    controlRecord().failCalls = false;

    // A control answering another type than asked is a failed call.
    controlRecord().answers[17] = DispatchValue::makeInteger(DispatchType::I4, 1);
    EXPECT_FALSE(invoke("getName", {}, result));
    // Names outside the tables fail as well.
    EXPECT_FALSE(invoke("noSuchMethod", {}, result));
    EXPECT_FALSE(object->_class->getProperty(object, id("noSuchProperty"), &result));
}

TEST_F(BridgeTest, NothingWorksWithoutAControl) {
    ASSERT_EQ(plugin.destroy(&instance, nullptr), NPERR_NO_ERROR);
    // A new instance takes the old one's place without being attached, so it has no control.
    // created stays true, so TearDown destroys this one.
    ASSERT_EQ(plugin.newp("model/vrml", &instance, 1, 0, nullptr, nullptr, nullptr), 0);
    // The object of the destroyed instance is released here, and the new one takes over the member
    // that TearDown releases.
    testBrowser().funcs().releaseobject(object);
    object = scriptable();
    NPVariant result = {};
    NPVariant value = intValue(1);
    EXPECT_FALSE(invoke("OnNextViewpoint", {}, result));
    EXPECT_FALSE(object->_class->getProperty(object, id("ReadyState"), &result));
    EXPECT_FALSE(object->_class->setProperty(object, id("BackStyle"), &value));
    // The names are answered from the table, so they are listed even when no call can succeed.
    EXPECT_TRUE(object->_class->hasMethod(object, id("OnNextViewpoint")));
}

TEST_F(BridgeTest, EveryBridgedMethodReachesItsDispatchIdWithItsTypes) {
    U32 bridged = 0;
    // The index runs over the whole table, skipped methods included, because the expected id below
    // is counted from it.
    for (U32 index = 0; index < MethodCount; ++index) {
        const Method& method = methods[index];
        if (method.rule != Rule::Bridged) {
            continue;
        }
        SCOPED_TRACE(method.name);
        ++bridged;
        // One value of the matching kind is made for each parameter the table lists, so the call
        // passes the checks on kind and count.
        std::vector<NPVariant> args;
        for (U32 i = 0; i < method.paramCount; ++i) {
            switch (method.params[i]) {
            case DispatchType::BStr: args.push_back(stringValue("s")); break;
            case DispatchType::I1: args.push_back(boolValue(true)); break;
            case DispatchType::I4: args.push_back(intValue(-3)); break;
            // Parameters that are not text, truth value or integer are given a Double, with 0.25
            // because a float holds it exactly.
            default: args.push_back(doubleValue(0.25)); break;
            }
        }
        controlRecord().calls.clear();
        NPVariant result = {};
        ASSERT_TRUE(invoke(method.name, args, result));
        const RecordedCall& call = onlyCall();
        EXPECT_EQ(call.dispatchId, S32(15 + index));
        EXPECT_EQ(call.kind, DispatchKind::Method);
        // The control is asked for the result type in the table, and every argument has to arrive
        // with its listed type.
        EXPECT_EQ(call.resultType, method.result);
        ASSERT_EQ(call.args.size(), method.paramCount);
        for (U32 i = 0; i < method.paramCount; ++i) {
            EXPECT_EQ(call.args[i].type, method.params[i]);
        }
        // The page gets a value exactly when the table gives the method a result type, although no
        // answers were prepared here.
        const bool expectsValue = method.result != DispatchType::Void;
        EXPECT_EQ(result.type != NPVariantType::Void, expectsValue);
        // Each round may leave a string behind, so it is freed before result goes out of scope.
        testBrowser().freeVariant(result);
    }
    // 95 less 21 refused and 3 that answer false. Without this count, a loop that skipped every
    // method would still pass.
    EXPECT_EQ(bridged, 71u);
}
