// A fresh application object per test, on a clock the test moves by hand, with recording
// stand-ins for the script entry points and the event handlers it calls.
#pragma once

#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "platform/gameInterface.h"
#include "platform/platformEvent.h"
#include "platformLinux/gameJournal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTest {

// What the application called: script functions and event handlers, in order.
extern std::vector<std::string> gCalls;
extern U32 gNowMs;

U32 testClock();
// Event handlers that note their route; takesInput decides what the input routes answer.
extern bool gTakesInput[3];
void installRecordingHandlers();
void clearHandlers();

// A record of the kind and size with a zero body.
std::vector<U8> makeRecord(U16 kind, U16 size);
std::vector<U8> makeQuitRecord(S32 exitCode);
std::vector<U8> makeTimeRecord(U32 elapsedMs);
std::vector<U8> makeConsoleLineRecord(const std::string& line);
// An input record of the device type, action, key code and modifier bits.
std::vector<U8> makeInputRecord(U16 deviceType, U8 action, U16 keyCode, U8 modifiers);

} // namespace GameTest

class GameInterfaceTest : public testing::Test {
protected:
    void SetUp() override {
        GameTest::gCalls.clear();
        GameTest::gNowMs = 100000;
        GameInterface::setMillisecondClock(GameTest::testClock);
        Con::setVariableFloat("timeScale", 1.0f);
        Con::setVariableInt("timeAdvance", 0);
        GameTest::installRecordingHandlers();
        mApp = GameInterface::get();
    }

    void TearDown() override {
        GameInterface::destroy();
        closeJournal();
        GameTest::clearHandlers();
        GameInterface::setMillisecondClock(nullptr);
        Sim::clearEventQueue();
    }

    void post(const std::vector<U8>& record) { mApp->queueEvent(record.data()); }

    GameInterface* mApp = nullptr;
};
