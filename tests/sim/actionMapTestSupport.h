// Key-binding maps made by script for a test, recording script functions, and synthetic
// input events.
#pragma once

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "sim/actionMap.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ActionMapTest {

// The value of a script expression.
inline std::string value(const std::string& expression) {
    return run("return " + expression + ";");
}

inline InputEvent keyEvent(U16 code, U8 action, U8 modifiers = 0, U16 ascii = 0) {
    return makeKeyEvent(code, action, modifiers, ascii);
}

inline InputEvent moveEvent(U16 deviceType, U16 axis, F32 value) {
    InputEvent event;
    event.deviceType = deviceType;
    event.objType = axis;
    event.action = InputEvent::Move;
    event.fValue = value;
    return event;
}

struct ScriptCase {
    const char* script;
    const char* result;
};

// As the dispatcher offers input: the global map, then (no canvas here) the other maps.
inline bool dispatch(const InputEvent& event) {
    return ActionMap::handleEventGlobal(event) || ActionMap::handleEvent(event);
}

} // namespace ActionMapTest

// Each test starts with "GlobalActionMap" as the only active map and the functions fA..fD,
// which append "name value;" to $amLog.
class ActionMapFixture : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"fA", "fB", "fC", "fD"}) {
            run(std::string("function ") + name + "(%v) { $amLog = $amLog @ \"" + name +
                " \" @ %v @ \";\"; }");
        }
        Con::setVariableValue("$amLog", "");
        ASSERT_TRUE(Sim::activeActionMapSet()->empty());
        mGlobal = makeMap("GlobalActionMap");
        Sim::activeActionMapSet()->addObject(mGlobal);
    }

    void TearDown() override {
        for (ActionMap* map : mMaps) {
            map->deleteSelf();
        }
        ActionMap::clearBreakTable();
        ActionMap::setActionMapsEnabled(true);
    }

    ActionMap* makeMap(const std::string& name) {
        run("new ActionMap(" + name + ");");
        ActionMap* map = static_cast<ActionMap*>(Sim::lookupObject(name.c_str()));
        EXPECT_NE(map, nullptr) << name;
        mMaps.push_back(map);
        return map;
    }

    // What the bindings ran since the last call.
    std::string takeLog() {
        std::string log = Con::getVariableValue("$amLog");
        Con::setVariableValue("$amLog", "");
        return log;
    }

    ActionMap* mGlobal = nullptr;
    std::vector<ActionMap*> mMaps;
};
