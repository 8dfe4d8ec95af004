// Key-binding maps driven by synthetic input events: make, repeat and break, modifiers,
// anykey, command bindings, the break table, the order of stacked maps, values and queries.
#include "sim/actionMap.h"

#include "actionMapTestSupport.h"
#include "support/capturedLog.h"

using ActionMapTest::dispatch;
using ActionMapTest::keyEvent;
using ActionMapTest::moveEvent;
using ActionMapTest::ScriptCase;
using ActionMapTest::value;

namespace {
// Binds script functions and commands to keys, buttons and axes by running script, sends synthetic
// events through dispatch, and compares the text those bindings appended to $amLog with what is
// expected. Reading that log through takeLog also empties it, so each expectation covers just the
// events since the previous read. A make that a binding takes leaves an entry in a break table
// shared by the maps, which is why the case loops send a break after each make. Most tests use the
// fixture's global map; those about stacking and lifetime make further maps and push, pop or
// delete them between events.
constexpr U16 KeyB = InputEvent::KeyA + 1;
constexpr U16 KeyC = InputEvent::KeyA + 2;
// Counts ten letters on from a, which relies on the letter codes being consecutive.
constexpr U16 KeyK = InputEvent::KeyA + 10;
} // namespace

TEST_F(ActionMapFixture, MakeAndBreakReachTheFunctionAndRepeatsAreNobodys) {
    run("GlobalActionMap.bind(keyboard, a, fA);");
    EXPECT_TRUE(dispatch(keyEvent(InputEvent::KeyA, InputEvent::Make)));
    EXPECT_EQ(takeLog(), "fA 1;");
    // The repeat is refused although the key is bound and held down, and it must leave the pending
    // break alone, which the next event shows.
    EXPECT_FALSE(dispatch(keyEvent(InputEvent::KeyA, InputEvent::Repeat)));
    EXPECT_EQ(takeLog(), "");
    EXPECT_TRUE(dispatch(keyEvent(InputEvent::KeyA, InputEvent::Break)));
    EXPECT_EQ(takeLog(), "fA 0;");
    // The break used up the entry its make had left. An entry that stayed behind would give 1
    // here.
    EXPECT_EQ(ActionMap::breakTableSize(), 0u);
}

TEST_F(ActionMapFixture, ModifiersMatchInPairsElseTheBindingWithoutModifiers) {
    run("GlobalActionMap.bind(keyboard, \"shift a\", fA);"
        "GlobalActionMap.bind(keyboard, a, fB);"
        "GlobalActionMap.bind(keyboard, b, fC);"
        "GlobalActionMap.bind(keyboard, \"ctrl-alt b\", fD);");
    struct Case {
        U16 code;
        U8 modifiers;
        const char* log;
    };
    // Either shift key satisfies "shift", and right control with left alt satisfies "ctrl-alt". A
    // modifier without a binding of its own falls back to the plain key: control with a gives fB,
    // shift with b gives fC. With nothing bound to c there is no fallback either.
    const Case cases[] = {
        {InputEvent::KeyA, InputEvent::LShift, "fA 1;"},
        {InputEvent::KeyA, InputEvent::RShift, "fA 1;"},
        {InputEvent::KeyA, 0, "fB 1;"},
        {InputEvent::KeyA, InputEvent::LControl, "fB 1;"},
        {KeyB, InputEvent::LShift, "fC 1;"},
        {KeyB, InputEvent::RControl | InputEvent::LAlt, "fD 1;"},
        {KeyC, InputEvent::LShift, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " with " + std::to_string(c.modifiers));
        // An empty expected log also stands for "not taken", so one column checks both the return
        // value and the effect.
        EXPECT_EQ(dispatch(keyEvent(c.code, InputEvent::Make, c.modifiers)), c.log[0] != 0);
        EXPECT_EQ(takeLog(), c.log);
        // Releases the key and throws away what the break logged, so that the next case starts
        // with an empty log and no key still held.
        dispatch(keyEvent(c.code, InputEvent::Break, c.modifiers));
        takeLog();
    }
}

TEST_F(ActionMapFixture, AnyKeyTakesTheCodesFrom33To126AndEarlierBindingsShadowIt) {
    // The order of the three binds matters. Lookup stops at the first binding that fits, so b,
    // bound before anykey, keeps fB, while c, bound after it, is answered by anykey's fA.
    run("GlobalActionMap.bind(keyboard, b, fB);"
        "GlobalActionMap.bind(keyboard, anykey, fA);"
        "GlobalActionMap.bind(keyboard, c, fC);");
    struct Case {
        U16 code;
        const char* log;
    };
    // The rows with an empty log are keys whose codes anykey does not cover: digits, space, return
    // and the less-than key are left untaken although anykey is bound.
    const Case cases[] = {
        {InputEvent::KeyA, "fA 1;"},
        {KeyB, "fB 1;"},
        {KeyC, "fA 1;"}, // anykey stands before c
        {InputEvent::KeyMinus, "fA 1;"},
        {InputEvent::KeyNumpad0, "fA 1;"},
        {InputEvent::KeyF1, "fA 1;"},
        {InputEvent::KeyNumLock, "fA 1;"},
        {InputEvent::KeyWinApps, "fA 1;"},
        {InputEvent::Key0, ""},
        {InputEvent::Key9, ""},
        {InputEvent::KeySpace, ""},
        {InputEvent::KeyReturn, ""},
        {InputEvent::KeyLessThan, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(dispatch(keyEvent(c.code, InputEvent::Make)), c.log[0] != 0);
        EXPECT_EQ(takeLog(), c.log);
        dispatch(keyEvent(c.code, InputEvent::Break));
        takeLog();
    }
}

TEST_F(ActionMapFixture, CommandBindingsEvaluateTheirMakeAndBreakTexts) {
    // The quotes are escaped once for C++ and once for the script string, so the stored make
    // command reads $amLog = $amLog @ "down;"; and appends to the log when evaluated.
    run("GlobalActionMap.bindCmd(keyboard, c, \"$amLog = $amLog @ \\\"down;\\\";\", "
        "\"$amLog = $amLog @ \\\"up;\\\";\");"
        "GlobalActionMap.bindCmd(keyboard, b, \"\", \"\");");
    EXPECT_TRUE(dispatch(keyEvent(KeyC, InputEvent::Make)));
    EXPECT_TRUE(dispatch(keyEvent(KeyC, InputEvent::Break)));
    // A binding whose two texts are empty still takes both events. It adds nothing to the log, so
    // only the return values show that it was found.
    EXPECT_TRUE(dispatch(keyEvent(KeyB, InputEvent::Make)));
    EXPECT_TRUE(dispatch(keyEvent(KeyB, InputEvent::Break)));
    EXPECT_EQ(takeLog(), "down;up;");
}

TEST_F(ActionMapFixture, ABreakRunsWhatTheBindingWasAtTheMake) {
    ActionMap* moves = makeMap("amMoves");
    run("amMoves.bind(keyboard, k, fA); amMoves.push();");
    EXPECT_TRUE(dispatch(keyEvent(KeyK, InputEvent::Make)));
    // With the map off the stack, a lookup at the break could no longer find k. The break reaches
    // fA only because the make recorded the binding.
    run("amMoves.pop();");
    EXPECT_TRUE(dispatch(keyEvent(KeyK, InputEvent::Break)));
    EXPECT_EQ(takeLog(), "fA 1;fA 0;");

    moves->push();
    EXPECT_TRUE(dispatch(keyEvent(KeyK, InputEvent::Make)));
    // Rebinding while k is held does not redirect the pending break: it still runs fA with 0. The
    // new function first shows at the next make, which logs "fB 1;".
    run("amMoves.bind(keyboard, k, fB);");
    EXPECT_TRUE(dispatch(keyEvent(KeyK, InputEvent::Break)));
    EXPECT_EQ(takeLog(), "fA 1;fA 0;");

    // The map itself may go between press and release.
    EXPECT_TRUE(dispatch(keyEvent(KeyK, InputEvent::Make)));
    moves->deleteSelf();
    // TearDown deletes each map left in mMaps, so the pointer must go as well or the map would be
    // deleted twice. amMoves was made last, so it is the last element.
    mMaps.pop_back();
    EXPECT_TRUE(dispatch(keyEvent(KeyK, InputEvent::Break)));
    EXPECT_EQ(takeLog(), "fB 1;fB 0;");
}

TEST_F(ActionMapFixture, AReleaseWhosePressNoBindingTookIsNotTaken) {
    // Nothing is bound yet, so the press leaves no entry for the break to find. Binding k
    // afterwards does not make up for that, even though the binding exists when the release
    // arrives.
    EXPECT_FALSE(dispatch(keyEvent(KeyK, InputEvent::Make)));
    run("GlobalActionMap.bind(keyboard, k, fA);");
    EXPECT_FALSE(dispatch(keyEvent(KeyK, InputEvent::Break)));
    EXPECT_EQ(takeLog(), "");
}

TEST_F(ActionMapFixture, RebindingSwitchesBetweenFunctionsAndCommands) {
    // The function must displace the command completely. If the make text were still evaluated, it
    // would put "cmd;" into the log.
    run("GlobalActionMap.bindCmd(keyboard, c, \"$amLog = \\\"cmd;\\\";\", \"\");"
        "GlobalActionMap.bind(keyboard, c, fC);");
    dispatch(keyEvent(KeyC, InputEvent::Make));
    dispatch(keyEvent(KeyC, InputEvent::Break));
    EXPECT_EQ(takeLog(), "fC 1;fC 0;");

    // Now the command displaces the function. Its make text is empty, so "up;" alone also proves
    // that fC no longer runs on the press.
    run("GlobalActionMap.bindCmd(keyboard, c, \"\", \"$amLog = $amLog @ \\\"up;\\\";\");");
    dispatch(keyEvent(KeyC, InputEvent::Make));
    dispatch(keyEvent(KeyC, InputEvent::Break));
    EXPECT_EQ(takeLog(), "up;");
    EXPECT_EQ(mGlobal->deviceMaps()[0]->nodes.size(), 1u); // rebound in place
}

TEST_F(ActionMapFixture, TheNewestPushedMapIsAskedFirstAndTheGlobalMapAlways) {
    makeMap("amFirst");
    makeMap("amSecond");
    run("GlobalActionMap.bind(keyboard, a, fA);"
        "amFirst.bind(keyboard, k, fB); amSecond.bind(keyboard, k, fC);"
        "amFirst.push(); amSecond.push();");
    struct Step {
        const char* script;
        U16 code;
        const char* log;
    };
    // The steps build on each other. After the setup amSecond is on top, so k gives fC; pushing
    // amFirst again lifts it above amSecond; popping both leaves k unbound. Disabling the maps
    // silences amFirst although it is pushed, while a still reaches fA through the global map.
    const Step steps[] = {
        {"", KeyK, "fC 1;fC 0;"},
        {"amFirst.push();", KeyK, "fB 1;fB 0;"}, // pushed again: moved to the top
        {"amFirst.pop();", KeyK, "fC 1;fC 0;"},
        {"amSecond.pop();", KeyK, ""},
        {"amFirst.push(); setActionMapsEnabled(false);", KeyK, ""},
        {"", InputEvent::KeyA, "fA 1;fA 0;"},
        {"setActionMapsEnabled(true);", KeyK, "fB 1;fB 0;"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.script);
        run(step.script);
        dispatch(keyEvent(step.code, InputEvent::Make));
        dispatch(keyEvent(step.code, InputEvent::Break));
        EXPECT_EQ(takeLog(), step.log);
    }
    // amFirst was last pushed in the fifth step and amSecond popped in the fourth. Disabling and
    // enabling the maps in between has not changed which of them is pushed.
    EXPECT_EQ(value("amFirst.isActive()"), "1");
    EXPECT_EQ(value("amSecond.isActive()"), "0");
}

TEST_F(ActionMapFixture, ReplaceAllOthersParksTheOtherMapsAndRestoresTheirOrder) {
    for (const char* name : {"amOne", "amTwo", "amThree", "amEditor"}) {
        makeMap(name);
    }
    run("amOne.push(); amTwo.push(); amThree.push();");
    // Lists the names in the order of the set, each followed by a space, so one string comparison
    // checks both membership and order.
    auto activeNames = [] {
        std::string names;
        for (SimObject* member : *Sim::activeActionMapSet()) {
            names += std::string(member->getObjectName()) + " ";
        }
        return names;
    };
    run("amEditor.replaceAllOthers();");
    EXPECT_EQ(activeNames(), "GlobalActionMap amEditor ");
    CapturedLog log;
    // Two calls that must be refused: a second replaceAllOthers by the same map, and a restore by
    // a map that replaced nothing. Each logs one message, and the order checked after the proper
    // restore shows that neither disturbed the parked maps.
    run("amEditor.replaceAllOthers(); amOne.restoreAllOthers();");
    EXPECT_EQ(log.containing("ActionMap::replaceAllOthers() - cannot push map more than once "
                             "with replaceAllOthers")
                  .size(),
              1u);
    EXPECT_EQ(log.containing("ActionMap::restoreAllOthers() - cannot pop a map that hasn't been "
                             "pushed with replaceAllOthers")
                  .size(),
              1u);
    // The restore also takes amEditor itself off the active set, and the empty inactive set shows
    // that no map stayed parked.
    run("amEditor.restoreAllOthers();");
    EXPECT_EQ(activeNames(), "GlobalActionMap amOne amTwo amThree ");
    EXPECT_TRUE(Sim::inactiveActionMapSet()->empty());
}

TEST_F(ActionMapFixture, MakeAndBreakValuesFollowTheBindingFlags) {
    struct Case {
        const char* items; // after device and key
        const char* log;   // make, then break
    };
    const Case cases[] = {
        {"fA", "fA 1;fA 0;"},
        {"R, fA", "fA 1;fA -1;"},
        {"I, fA", "fA 0;fA 1;"},
        {"RI, fA", "fA -1;fA 1;"},
        {"S, 2.5, fA", "fA 2.5;fA 0;"},
        {"D, \"0.5 1.5\", fA", "fA 0;fA 0;"},
        {"SD, \"-1 0.5\", 3, fA", "fA 3;fA 0;"},
        {"rs, -1, fA", "fA -1;fA 1;"},
        {"X, fA", "fA 1;fA 0;"}, // unknown letters are ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        // Each case binds the same key again, so flags, zone and scale left by the previous case
        // would show up in the next one. The last row gives 1 and 0 right after a row with a scale
        // of -1.
        run(std::string("GlobalActionMap.bind(keyboard, k, ") + c.items + ");");
        dispatch(keyEvent(KeyK, InputEvent::Make));
        dispatch(keyEvent(KeyK, InputEvent::Break));
        EXPECT_EQ(takeLog(), c.log);
    }
}

TEST_F(ActionMapFixture, MovesScaleAndInvertAndOnlyNonMiceHaveDeadZones) {
    run("GlobalActionMap.bind(mouse0, xaxis, DIS, \"-1 1\", 2, fA);"
        "GlobalActionMap.bind(joystick0, xaxis, DIS, \"-1 1\", 2, fB);"
        "GlobalActionMap.bind(joystick0, yaxis, R, fC);"
        "GlobalActionMap.bindCmd(joystick0, zaxis, \"$amLog = \\\"never\\\";\", \"\");");
    struct Case {
        U16 device;
        U16 axis;
        F32 value;
        bool taken;
        const char* log;
    };
    // The mouse ignores its zone: 0.25 is inverted and doubled to -0.5. The same binding on the
    // joystick gives 0, since 0.25 lies within -1 to 1, while -3 lies outside and becomes 6 on
    // both. R alone leaves 0.25 as it is. A command binding takes the move without running its
    // text, and the unbound slider is not taken.
    const Case cases[] = {
        {InputEvent::MouseDevice, InputEvent::XAxis, 0.25f, true, "fA -0.5;"},
        {InputEvent::MouseDevice, InputEvent::XAxis, -3.0f, true, "fA 6;"},
        {InputEvent::JoystickDevice, InputEvent::XAxis, 0.25f, true, "fB 0;"},
        {InputEvent::JoystickDevice, InputEvent::XAxis, -3.0f, true, "fB 6;"},
        {InputEvent::JoystickDevice, InputEvent::YAxis, 0.25f, true, "fC 0.25;"},
        {InputEvent::JoystickDevice, InputEvent::ZAxis, 0.5f, true, ""},
        {InputEvent::JoystickDevice, InputEvent::Slider, 0.5f, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.device) + " " + std::to_string(c.axis));
        EXPECT_EQ(dispatch(moveEvent(c.device, c.axis, c.value)), c.taken);
        EXPECT_EQ(takeLog(), c.log);
    }
}

TEST_F(ActionMapFixture, MalformedBindingsAreLoggedAndChangeNothing) {
    run("GlobalActionMap.bind(keyboard, k, fA);");
    struct Case {
        const char* script;
        const char* message;
    };
    // The first two rows have the wrong number of items for their flags: SD without a zone and a
    // scale, and S with one value too many. The others name an unknown device or key.
    const Case cases[] = {
        {"GlobalActionMap.bind(keyboard, k, SD, fB);", "Improperly specified bind for key: SD"},
        {"GlobalActionMap.bind(keyboard, k, S, 2, 3, fB);", "Improperly specified bind for key: S"},
        {"GlobalActionMap.bind(pad, k, fB);", "processBind: unknown device: pad"},
        {"GlobalActionMap.bind(keyboard, nokey, fB);",
         "Could not create a description for binding: nokey"},
        {"GlobalActionMap.bindCmd(pad, k, \"\", \"\");", "processBindCmd: unknown device: pad"},
        {"GlobalActionMap.bindCmd(keyboard, nokey, \"\", \"\");",
         "Could not create a description for binding: nokey"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A fresh capture for each case keeps the count at one, since two of the rows expect the
        // same message.
        CapturedLog log;
        run(c.script);
        EXPECT_EQ(log.containing(c.message).size(), 1u);
        // Both the function and the scale must be those of the first bind, so a refused bind may
        // not leave a half-changed binding behind.
        EXPECT_EQ(value("GlobalActionMap.getCommand(keyboard, k)"), "fA");
        EXPECT_EQ(value("GlobalActionMap.getScale(keyboard, k)"), "1");
    }
    // The same flags with both of their items, the zone before the scale, are accepted and replace
    // fA's binding.
    run("GlobalActionMap.bind(keyboard, k, SD, \"0.1 0.2\", 2, fB);");
    const ActionMap::Node* node = mGlobal->findBinding("keyboard", "k");
    // Stops the test here on null, because the next line reads through the pointer.
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->flags, 0x06u);
    // A zone that was given reads back with six decimals, unlike the plain "0 0" that a binding
    // without one reports in the query test.
    EXPECT_EQ(value("GlobalActionMap.getDeadZone(keyboard, k)"), "0.100000 0.200000");
    EXPECT_EQ(value("GlobalActionMap.getScale(keyboard, k)"), "2");
}

TEST_F(ActionMapFixture, QueriesDescribeBindingsAndReportMissingOnes) {
    run("GlobalActionMap.bind(keyboard1, \"ctrl a\", I, fA);"
        "GlobalActionMap.bind(joystick2, button3, fB);"
        "GlobalActionMap.bindCmd(keyboard, c, \"make();\", \"\");"
        "GlobalActionMap.bind(keyboard, anykey, fD);");
    // getBinding finds fA under the name FA, so case does not matter. It reports keyboard1 without
    // its number but keeps the one of joystick2. getCommand joins the make and break texts with a
    // tab, which is why an empty break text leaves a trailing tab. Anykey answers for a bare x but
    // not for "shift x".
    const ScriptCase cases[] = {
        {"GlobalActionMap.getBinding(FA)", "keyboard\tctrl a"},
        {"GlobalActionMap.getBinding(fB)", "joystick2\tbutton3"},
        {"GlobalActionMap.getBinding(fC)", ""},
        {"GlobalActionMap.getCommand(keyboard1, \"ctrl a\")", "fA"},
        {"GlobalActionMap.getCommand(keyboard, c)", "make();\t"},
        {"GlobalActionMap.getCommand(keyboard, x)", "fD"}, // through anykey
        {"GlobalActionMap.getCommand(keyboard, \"shift x\")", ""},
        {"GlobalActionMap.getCommand(pad, x)", ""},
        {"GlobalActionMap.isInverted(keyboard1, \"ctrl a\")", "1"},
        {"GlobalActionMap.isInverted(joystick2, button3)", "0"},
        {"GlobalActionMap.getScale(joystick2, button3)", "1"},
        {"GlobalActionMap.getDeadZone(joystick2, button3)", "0 0"},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(value(c.script), c.result);
    }
    // These three queries log a message for an unbound input, whereas getCommand above just
    // returns an empty string.
    const char* const missing[] = {
        "GlobalActionMap.isInverted(mouse0, button0);",
        "GlobalActionMap.getScale(mouse0, button0);",
        "GlobalActionMap.getDeadZone(mouse0, button0);",
    };
    for (const char* script : missing) {
        SCOPED_TRACE(script);
        CapturedLog log;
        run(script);
        EXPECT_EQ(log.containing("The input event specified by mouse0 button0 is not in this "
                                 "action map!")
                      .size(),
                  1u);
    }
}

TEST_F(ActionMapFixture, LastKeyChangesOnlyWhenAKeyboardBindingOfTheMapTookAPress) {
    ActionMap* other = makeMap("amOther");
    // Only amOther binds c, so a press of c passes the global map by and belongs to amOther.
    run("GlobalActionMap.bind(keyboard, k, fA); GlobalActionMap.bind(mouse0, button0, fB);"
        "amOther.bind(keyboard, c, fC); amOther.push();");
    EXPECT_EQ(value("GlobalActionMap.lastkey"), "");
    dispatch(keyEvent(KeyK, InputEvent::Make, 0, 'k'));
    EXPECT_EQ(value("GlobalActionMap.lastkey"), "k");
    InputEvent click = keyEvent(InputEvent::Button0, InputEvent::Make, 0, 'x');
    // Turns the key event into a mouse click that still carries 'x'. The global map takes it, yet
    // its last key must stay "k", because only keyboard presses count.
    click.deviceType = InputEvent::MouseDevice;
    dispatch(click);
    dispatch(keyEvent(KeyC, InputEvent::Make, 0, 'C'));
    dispatch(keyEvent(InputEvent::KeyZ, InputEvent::Make, 0, 'z')); // no binding
    EXPECT_EQ(value("GlobalActionMap.lastkey"), "k");
    // The press of c was recorded by the map that took it, so amOther holds "C" while the global
    // map still holds "k".
    EXPECT_STREQ(other->lastKey(), "C");
}

TEST_F(ActionMapFixture, UnbindRemovesOnlyTheExactBinding) {
    run("GlobalActionMap.bind(keyboard, a, fA); GlobalActionMap.bind(keyboard, \"shift a\", fB);"
        "GlobalActionMap.bind(keyboard, b, fC);");
    // Only the first call names a binding that exists. The others give an unknown device, an
    // unknown key and a device without bindings, and must leave the keyboard's list alone.
    run("GlobalActionMap.unbind(keyboard, \"shift a\"); GlobalActionMap.unbind(pad, a);"
        "GlobalActionMap.unbind(keyboard, nokey); GlobalActionMap.unbind(mouse0, a);");
    const Vector<ActionMap::Node>& nodes = mGlobal->deviceMaps()[0]->nodes;
    ASSERT_EQ(nodes.size(), 2u);
    // The two remaining bindings keep their order, which matters because lookup takes the first
    // that fits.
    EXPECT_EQ(nodes[0].action, U32(InputEvent::KeyA));
    EXPECT_EQ(nodes[1].action, U32(KeyB));
    // With "shift a" gone, the shifted press falls back to the plain binding of a.
    dispatch(keyEvent(InputEvent::KeyA, InputEvent::Make, InputEvent::LShift));
    EXPECT_EQ(takeLog(), "fA 1;");
}
