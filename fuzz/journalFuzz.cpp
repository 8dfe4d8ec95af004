// Fuzz target: a journal file played back: every record read, checked and dispatched as the
// main loop dispatches it (input through the key-binding maps, packets to the network, time
// steps running the simulation and the console lines it queued, quits), until playback
// ends. Seeds: journals recorded by the program's own journal writer while events of every
// kind were queued.
#include "console/consoleCall.h"
#include "core/log.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "platform/gameInterface.h"
#include "platform/inputEvent.h"
#include "platform/netAddress.h"
#include "platformLinux/gameJournal.h"
#include "sim/actionMap.h"

#include <cstring>
#include <string>

namespace {

constexpr U32 MaxSteps = 10000;

// A key map that takes key presses as the program's global map does.
void startOnce() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    FuzzSandbox::start();
    Con::evaluateScript("new ActionMap(GlobalActionMap);"
                        "GlobalActionMap.bind(keyboard, \"a\", fuzzKey);"
                        "GlobalActionMap.bindCmd(keyboard, \"shift b\", \"$made++;\", \"$broke++;\");"
                        "GlobalActionMap.push();"
                        "function fuzzKey(%value) { $keyValue = %value; }",
                        false, "fuzz/journalStart.cs");
    ActionMap::installEventHandlers();
}

void queueRecord(const U8* record) {
    GameInterface::get()->queueEvent(record);
}

void queueTime(U32 elapsedMs) {
    U8 record[PlatformEvent::TimeSize];
    buildTimeEvent(record, elapsedMs);
    queueRecord(record);
}

void queueConsoleLine(const char* line) {
    U8 record[PlatformEvent::MaxConsoleLineSize];
    buildConsoleLineEvent(record, line);
    queueRecord(record);
}

void queuePacket(const NetAddress& from, const std::string& datagram) {
    U8 record[PlatformEvent::MaxSize] = {};
    writeEventHeader(record, PlatformEvent::PacketReceived, U16(10 + datagram.size()));
    memcpy(record + 4, from.ip, 4);
    writeEventU16(record, 8, from.port);
    memcpy(record + 10, datagram.data(), datagram.size());
    queueRecord(record);
}

// The journal the program writes while the events queued by queueEvents are posted.
std::string recorded(void (*queueEvents)()) {
    startOnce();
    ScriptRunGuard guard;
    GameInterface* application = GameInterface::get();
    if (!openJournal("seeds/recorded.journal", true)) {
        return std::string();
    }
    application->setJournalMode(GameInterface::JournalRecording);
    queueEvents();
    application->drainEvents();
    application->setJournalMode(GameInterface::JournalNone);
    closeJournal();
    return FuzzSandbox::readFile("seeds/recorded.journal");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    startOnce();
    ScriptRunGuard guard;
    FuzzSandbox::writeFile("fuzz/input.journal", data, size);
    GameInterface* application = GameInterface::get();
    if (!openJournal("fuzz/input.journal", false)) {
        return 0;
    }
    application->setJournalMode(GameInterface::JournalPlaying);
    for (U32 step = 0; step < MaxSteps && application->isRunning() &&
                       application->journalMode() == GameInterface::JournalPlaying;
         ++step) {
        application->playJournalStep();
    }
    application->drainEvents();
    application->setJournalMode(GameInterface::JournalNone);
    closeJournal();
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("keys-and-time.journal", recorded([] {
        queueInputEvent(makeKeyEvent(InputEvent::KeyA, InputEvent::Make, 0, 'a'));
        queueTime(32);
        queueInputEvent(makeKeyEvent(InputEvent::KeyA, InputEvent::Break, 0, 'a'));
        queueInputEvent(
            makeKeyEvent(InputEvent::KeyA + 1, InputEvent::Make, InputEvent::LShift, 'B'));
        queueInputEvent(
            makeKeyEvent(InputEvent::KeyA + 1, InputEvent::Break, InputEvent::LShift, 'B'));
        queueMouseMoveEvent(320, 200, 0);
        queueTime(1000);
    }));
    seeds.add("console-lines.journal", recorded([] {
        queueConsoleLine("$journalValue = 7;");
        queueTime(16);
        queueConsoleLine("echo(\"played \" @ $journalValue);");
        queueTime(16);
    }));
    seeds.add("packets-and-quit.journal", recorded([] {
        const NetAddress peer = {{127, 0, 0, 1}, 40000};
        queuePacket(peer, std::string("\x0e\x00\x01\x00\xed\x5e", 6));
        queuePacket(peer, std::string("\x1a\x4d\x00\x00\x00", 5));
        queueTime(50);
        U8 quit[PlatformEvent::QuitSize];
        buildQuitEvent(quit, 0);
        queueRecord(quit);
    }));
}
