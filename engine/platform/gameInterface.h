// GameInterface: the one application object, created on first use and destroyed at the end
// of the program's life. run is the client's whole life after the program entry: platform
// start, game start with the mods, the main loop, exit and shutdown (engine/platformLinux,
// game*.cpp, which may reach every subsystem). It keeps the mode flags read from the
// command line, the event queue every thread posts into, the journal mode, and the
// script-stop flag, which Ctrl+C and closing the text console set and the interpreter reads
// before every instruction.
#pragma once

#include "platform/platformEvent.h"
#include "platform/platformCondition.h"
#include "platform/platformMutex.h"
#include "platform/types.h"

#include <atomic>
#include <vector>

class GameInterface {
public:
    enum JournalMode : U32 {
        JournalNone = 0,
        JournalRecording = 1,
        JournalPlaying = 2,
    };

    // The subsystems that take events install their handlers here. Input goes to the
    // first three in order until one takes it.
    enum class EventRoute : U32 {
        GlobalActionMap = 0,
        Canvas = 1,
        ActionMaps = 2, // the other active key-binding maps, newest first
        CanvasMouseMove = 3,
        NetPacket = 4,
        Count = 5,
    };
    // True when the handler took the event.
    typedef bool (*EventHandler)(const PlatformEvent& event);
    typedef U32 (*MillisecondClock)();

    static constexpr U32 DefaultIdleTimeoutMs = 10000;
    static constexpr S32 ExitGameStartFailed = -1;
    static constexpr S32 ExitPlatformStartFailed = -2;
    static constexpr S32 ExitConsoleClosed = -2;

    // The application object, created when there is none.
    static GameInterface* get();
    // The application object, or null when there is none; never creates one. Safe in a
    // signal handler.
    static GameInterface* existing() { return smInstance.load(std::memory_order_relaxed); }
    static void destroy();

    // The life of the client (gameRun.cpp): returns the exit code, after destroying the
    // object.
    S32 run(S32 argc, const char** argv);
    void quit(S32 exitCode);
    // Start-up and teardown (gameStartup.cpp, gameShutdown.cpp).
    bool initPlatform(S32 argc, const char** argv);
    void onExit();
    void shutdown();

    // Events (gameEvents.cpp). Any thread may queue; a copy of the record is kept.
    void queueEvent(const U8* record);
    virtual void drainEvents();
    // Rests up to timeoutMs, or less once an event is queued.
    void waitForQueuedEvent(U32 timeoutMs);
    void dispatchEvent(const PlatformEvent& event);
    static void setEventHandler(EventRoute route, EventHandler handler);

    // Main loop (gameMainLoop.cpp).
    void mainLoop();
    // Advances the loading of the mission cache on the connection to the server.
    void checkConnection();
    void checkIdle();
    void postTimeEvent();
    void onTimeEvent(U32 elapsedMs);
    // The loop's rest without a window: until the next step has work to do.
    void restUntilDue();
    void noteActivity() { mLastActivityMs = nowMs(); }
    // The clock of time events and idle checks; tests inject their own. Restarts the time
    // events' measurement from the clock's present value.
    static void setMillisecondClock(MillisecondClock clock);
    static U32 nowMs() { return smClock(); }

    // Journal (gameJournal.cpp).
    void playJournalStep();

    // Reads the mode words of the command line; false, with the error logged, when an
    // option lacks its value.
    bool readCommandLineFlags(S32 argc, const char** argv);

    // Never cleared while the object lives: every running script returns at its next
    // instruction, and every script started later at its first. Any thread may set it.
    void requestScriptStop() {
        mScriptStopRequested.store(true, std::memory_order_relaxed);
        if (existing() == this) {
            smScriptInterrupts.fetch_or(ScriptStopRequested, std::memory_order_relaxed);
        }
    }
    bool scriptStopRequested() const {
        return mScriptStopRequested.load(std::memory_order_relaxed);
    }
    // Why running scripts must end at their next instruction, in one word the interpreter
    // reads before each. ScriptStopRequested is the application object's stop request (clear
    // while there is none); the script system keeps its own reasons in the other bits.
    static constexpr U32 ScriptStopRequested = 1;
    static std::atomic<U32>& scriptInterrupts() { return smScriptInterrupts; }
    // Ctrl+C or closing the console: stops the scripts, then quits with ExitConsoleClosed
    // inside the main loop, or ends the run before it. Only atomic stores: signal handlers
    // call it.
    void onConsoleControl();

    bool isRunning() const { return mRunning.load(); }
    bool inMainLoop() const { return mInMainLoop.load(); }
    // Worker threads poll it and stop posting events once it is set.
    bool isShuttingDown() const { return mShuttingDown.load(); }
    S32 exitCode() const { return mExitCode.load(); }
    U32 journalMode() const { return mJournalMode.load(); }
    void setJournalMode(U32 mode) { mJournalMode.store(mode); }
    bool journalBreakAtEnd() const { return mJournalBreakAtEnd; }
    void setJournalBreakAtEnd(bool on) { mJournalBreakAtEnd = on; }
    bool missionLoaded() const { return mMissionLoaded; }
    void setMissionLoaded(bool loaded) { mMissionLoaded = loaded; }
    bool isIdle() const { return mIdle; }
    // Leaving the idle state restarts the activity clock.
    void setIdle(bool idle);
    void setIdleTimeoutMs(U32 timeoutMs) { mIdleTimeoutMs = timeoutMs; }

    bool isDedicated() const { return mDedicated; }
    bool isStandalone() const { return mStandalone; }
    bool isStaging() const { return mStaging; }
    bool isStagingRC() const { return mStagingRC; }
    bool isAlpha() const { return mAlpha; }
    bool isStereo() const { return mStereo; }
    bool usesAlphaBuffer() const { return mAlphaBuffer; }
    // The pixel format the display device chose has no alpha bits.
    void clearAlphaBuffer() { mAlphaBuffer = false; }

private:
    GameInterface();
    virtual ~GameInterface();
    GameInterface(const GameInterface&) = delete;
    GameInterface& operator=(const GameInterface&) = delete;

    void readFlagWord(const char* word);
    // The end of the journal: the run ends with the break flag, else it goes on live.
    void endJournalPlayback();
    void routeInput(const PlatformEvent& event);
    void dispatchQuit(S32 exitCode);
    void dispatchConsoleLine(const PlatformEvent& event);
    void noteInputActivity(const PlatformEvent& event);

    std::atomic<U32> mJournalMode{JournalNone};
    std::atomic<bool> mScriptStopRequested{false};
    std::atomic<bool> mRunning{true};
    bool mJournalBreakAtEnd = false;
    bool mMissionLoaded = false;
    bool mIdle = true;
    U32 mLastActivityMs;
    U32 mIdleTimeoutMs = DefaultIdleTimeoutMs;
    std::atomic<S32> mExitCode{0};
    bool mDedicated = false;
    bool mStandalone = false;
    std::atomic<bool> mShuttingDown{false};
    std::atomic<bool> mInMainLoop{false};
    bool mStaging = false;
    bool mStagingRC = false;
    bool mAlpha = false;
    bool mStereo = false;
    bool mAlphaBuffer = false;
    std::vector<U8*> mEventQueue; // memoryAlloc copies, size + 1 bytes each
    Mutex mEventMutex;
    Condition mEventQueued; // signalled under mEventMutex
    U32 mTimerStartMs; // the clock when the last time event was posted

    static std::atomic<GameInterface*> smInstance;
    static std::atomic<U32> smScriptInterrupts;
    static MillisecondClock smClock;
    static EventHandler smEventHandlers[static_cast<U32>(EventRoute::Count)];
};

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<S32>::is_always_lock_free,
              "the console control handler stores these from a signal handler");
