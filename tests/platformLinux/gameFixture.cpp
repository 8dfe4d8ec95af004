// The recording stand-ins of the application-object tests.
#include "gameFixture.h"

#include "console/consoleFunctions.h"

namespace GameTest {

// Everything the application calls is noted in one list here, event handlers and script functions
// alike, so their relative order is kept. The input handlers answer from gTakesInput, which lets a
// test choose where an input stops. The builders return raw records: makeRecord writes the header
// over a zeroed body, and the others fill in fields at their offsets.
std::vector<std::string> gCalls;
U32 gNowMs = 0;
// The order is global map, canvas, action maps.
bool gTakesInput[3] = {false, false, false};

U32 testClock() {
    return gNowMs;
}

namespace {

bool globalMap(const PlatformEvent&) {
    gCalls.push_back("GlobalActionMap");
    return gTakesInput[0];
}

bool canvas(const PlatformEvent&) {
    gCalls.push_back("Canvas");
    return gTakesInput[1];
}

bool actionMaps(const PlatformEvent&) {
    gCalls.push_back("ActionMaps");
    return gTakesInput[2];
}

bool mouseMove(const PlatformEvent&) {
    gCalls.push_back("CanvasMouseMove");
    return true;
}

bool packet(const PlatformEvent& event) {
    gCalls.push_back("NetPacket " + std::to_string(event.size()));
    return true;
}

} // namespace

void installRecordingHandlers() {
    // The answers are globals and would otherwise carry over from the test before.
    for (bool& takes : gTakesInput) {
        takes = false;
    }
    GameInterface::setEventHandler(GameInterface::EventRoute::GlobalActionMap, globalMap);
    GameInterface::setEventHandler(GameInterface::EventRoute::Canvas, canvas);
    GameInterface::setEventHandler(GameInterface::EventRoute::ActionMaps, actionMaps);
    GameInterface::setEventHandler(GameInterface::EventRoute::CanvasMouseMove, mouseMove);
    GameInterface::setEventHandler(GameInterface::EventRoute::NetPacket, packet);
}

void clearHandlers() {
    // Going up to Count also clears routes that have no recording handler.
    for (U32 route = 0; route < U32(GameInterface::EventRoute::Count); ++route) {
        GameInterface::setEventHandler(GameInterface::EventRoute(route), nullptr);
    }
}

std::vector<U8> makeRecord(U16 kind, U16 size) {
    // The header takes four bytes even when the stated size is smaller, as in a refused record of
    // size 0.
    std::vector<U8> record(size < 4 ? 4 : size, 0);
    writeEventHeader(record.data(), kind, size);
    return record;
}

std::vector<U8> makeQuitRecord(S32 exitCode) {
    std::vector<U8> record = makeRecord(PlatformEvent::Quit, PlatformEvent::QuitSize);
    // The cast keeps the bits of a negative exit code.
    writeEventU32(record.data(), PlatformEvent::ValueOffset, U32(exitCode));
    return record;
}

std::vector<U8> makeTimeRecord(U32 elapsedMs) {
    std::vector<U8> record = makeRecord(PlatformEvent::Time, PlatformEvent::TimeSize);
    writeEventU32(record.data(), PlatformEvent::ValueOffset, elapsedMs);
    return record;
}

std::vector<U8> makeConsoleLineRecord(const std::string& line) {
    // Four header bytes and one for the NUL, which the zeroed body already holds: "echo(1);" makes
    // 13.
    std::vector<U8> record = makeRecord(PlatformEvent::ConsoleLine, U16(5 + line.size()));
    std::copy(line.begin(), line.end(), record.begin() + PlatformEvent::ValueOffset);
    return record;
}

std::vector<U8> makeInputRecord(U16 deviceType, U8 action, U16 keyCode, U8 modifiers) {
    std::vector<U8> record = makeRecord(PlatformEvent::Input, PlatformEvent::InputSize);
    writeEventU16(record.data(), PlatformEvent::DeviceTypeOffset, deviceType);
    writeEventU16(record.data(), PlatformEvent::KeyCodeOffset, keyCode);
    record[PlatformEvent::ActionOffset] = action;
    record[PlatformEvent::ModifierOffset] = modifiers;
    return record;
}

} // namespace GameTest

// Stand-ins for the scripts' entry points.
ConsoleFunction(quitApp, void, 1, 1, "") {
    GameTest::gCalls.push_back("quitApp");
}

ConsoleFunction(setIdle, void, 2, 2, "") {
    // argv[0] is the function's own name, so the argument is at 1.
    GameTest::gCalls.push_back(std::string("setIdle ") + argv[1]);
}
