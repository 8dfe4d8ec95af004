// The event queue: posting from any thread, draining and dispatching on the main thread.
#include "platform/gameInterface.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "console/simGroup.h"
#include "core/log.h"
#include "platform/platformAssert.h"
#include "platform/platformMemory.h"
#include "platformLinux/gameJournal.h"

namespace {

// Simulated time from a quit event to the end of the run, for the scripts' farewells.
constexpr U32 QuitDelayMs = 4000;

// Keys whose press alone is no sign of a user at work: left and right alt and shift, and
// tab pressed with shift or alt (switching windows).
constexpr U16 FirstShiftOrAltKey = 115;
constexpr U16 LastShiftOrAltKey = 118;
constexpr U16 TabKey = 2;
constexpr U8 ShiftOrAltModifiers = 0x33;

// Ends the run with its exit code when it falls due; its target is not used.
class SimQuitEvent : public SimEvent {
public:
    explicit SimQuitEvent(S32 exitCode) : mExitCode(exitCode) {}

    void process(SimObject* target) override {
        if (GameInterface* application = GameInterface::existing()) {
            application->quit(mExitCode);
        }
    }

private:
    S32 mExitCode;
};

bool isActivityKey(const PlatformEvent& event) {
    if (event.byteAt(PlatformEvent::ActionOffset) != PlatformEvent::MakeAction) {
        return false;
    }
    const U16 key = event.u16At(PlatformEvent::KeyCodeOffset);
    if (key >= FirstShiftOrAltKey && key <= LastShiftOrAltKey) {
        return false;
    }
    return key != TabKey || !(event.byteAt(PlatformEvent::ModifierOffset) & ShiftOrAltModifiers);
}

} // namespace

void GameInterface::queueEvent(const U8* record) {
    const PlatformEvent event(record);
    if (!event.isWellFormed()) {
        Con::logError("GameInterface::queueEvent: refused an event of kind %u and size %u",
                      event.kind(), event.size());
        return;
    }
    // Live input and live time do not reach a replayed run.
    if (journalMode() == JournalPlaying && event.kind() != PlatformEvent::Quit) {
        return;
    }
    ScopedMutexLock lock(mEventMutex);
    if (journalMode() == JournalRecording) {
        recordJournalEvent(event);
    }
    if (event.kind() == PlatformEvent::Time) {
        dispatchEvent(event);
        return;
    }
    U8* copy = static_cast<U8*>(ENV_ALLOC(event.size() + 1));
    memoryCopy(copy, record, event.size());
    copy[event.size()] = 0;
    mEventQueue.push_back(copy);
    mEventQueued.signal(mEventMutex, nullptr, nullptr);
}

void GameInterface::waitForQueuedEvent(U32 timeoutMs) {
    const ConditionPredicate queued = [](void* data) {
        return !static_cast<GameInterface*>(data)->mEventQueue.empty();
    };
    mEventQueued.timedWait(mEventMutex, S32(timeoutMs), queued, this);
    mEventMutex.unlock();
}

// Events posted by a handler during the drain (the mutex is recursive) run in the same
// drain, after the others.
void GameInterface::drainEvents() {
    ScopedMutexLock lock(mEventMutex);
    for (std::size_t i = 0; i < mEventQueue.size(); ++i) {
        U8* record = mEventQueue[i];
        dispatchEvent(PlatformEvent(record));
        memoryFree(record);
    }
    mEventQueue.clear();
}

void GameInterface::dispatchEvent(const PlatformEvent& event) {
    if (!isRunning() || isAssertBeingProcessed() || !event.isWellFormed()) {
        return;
    }
    switch (event.kind()) {
    case PlatformEvent::Input:
        noteInputActivity(event);
        routeInput(event);
        break;
    case PlatformEvent::MouseMove:
        if (EventHandler handler = smEventHandlers[U32(EventRoute::CanvasMouseMove)]) {
            handler(event);
        }
        break;
    case PlatformEvent::PacketReceived:
        if (EventHandler handler = smEventHandlers[U32(EventRoute::NetPacket)]) {
            handler(event);
        }
        break;
    case PlatformEvent::Time:
        onTimeEvent(event.u32At(PlatformEvent::ValueOffset));
        break;
    case PlatformEvent::Quit:
        dispatchQuit(S32(event.u32At(PlatformEvent::ValueOffset)));
        break;
    case PlatformEvent::ConsoleLine:
        dispatchConsoleLine(event);
        break;
    default:
        break; // socket notices: no part of the program opens a TCP socket
    }
}

void GameInterface::noteInputActivity(const PlatformEvent& event) {
    if (event.u16At(PlatformEvent::DeviceTypeOffset) != PlatformEvent::KeyboardDevice ||
        isActivityKey(event)) {
        noteActivity();
    }
}

void GameInterface::routeInput(const PlatformEvent& event) {
    for (EventRoute route :
         {EventRoute::GlobalActionMap, EventRoute::Canvas, EventRoute::ActionMaps}) {
        EventHandler handler = smEventHandlers[U32(route)];
        if (handler && handler(event)) {
            return;
        }
    }
}

// The final quit is an event of the root group, which stays registered for the whole run,
// so it comes whatever the scripts do meanwhile.
void GameInterface::dispatchQuit(S32 exitCode) {
    Con::executeFunction(1, "quitApp");
    mExitCode.store(exitCode);
    if (!Sim::queueEvent(Sim::rootGroup(), new SimQuitEvent(exitCode),
                         Sim::targetTime() + QuitDelayMs)) {
        quit(exitCode); // no object model to wait in
    }
}

void GameInterface::dispatchConsoleLine(const PlatformEvent& event) {
    noteActivity();
    const char* argv[] = {"eval", event.text()};
    Sim::queueEvent(Sim::rootGroup(), new SimConsoleEvent(2, argv, false, 0), Sim::currentTime());
}
