// The main loop, the time events that drive the simulation and rendering, the connection
// and idle checks, and the frame rates.
#include "platform/gameInterface.h"

#include "console/callStack.h"
#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/simEvent.h"
#include "core/log.h"
#include "dgl/textureManager.h"
#include "sceneGraph/renderQualityManager.h"
#include "game/gameProcess.h"
#include "game/tickList.h"
#include "game/net/curlManager.h"
#include "game/net/dfManager.h"
#include "gui/guiCanvas.h"
#include "platform/frameDecay.h"
#include "platform/platformCrash.h"
#include "platform/platformPump.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"
#include "platform/platformWindow.h"
#include "platformLinux/gameStartup.h"
#include "platformLinux/machineDescription.h"
#include "platformLinux/probeManager.h"
#include "sim/netConnection.h"
#include "sim/netInterface.h"

#include <algorithm>
#include <cmath>

namespace {

// No time event is posted for less; no single step simulates more real time.
constexpr U32 MinTimeEventMs = 3;
constexpr U32 MaxTimeEventMs = 1024;
// The rest of a loop whose ticks follow a server's.
constexpr U32 ClientRestMs = 1;
// A simulation step is kept below the event queue's wrap-around window.
constexpr F32 MaxSimStepMs = 2147483520.0f;

// The main loop's script-visible values.
F32 gTimeScale = 1.0f;
S32 gTimeAdvance = 0;
S32 gFrameSkip = 0;
F32 gSimTimeSeconds = 0.0f;
U8 gCanSleepInBackground = 0;

struct FrameRates {
    bool started = false;
    F64 frames = 0;
    F64 lastRealSeconds = 0;
    F64 averageRealSeconds = 0;
    F64 lastVirtualSeconds = 0;
    F64 averageVirtualSeconds = 0;
    F64 refreshMarkSeconds = 0;
};

FrameRates gFrameRates;
// Frames drawn, in full or skipped; "frameSkip" counts them.
U32 gRenderedFrames = 0;

// The simulated milliseconds of a step: "timeAdvance" when set, else the scaled real time.
// Negative or unusable values advance nothing.
U32 simulatedMs(U32 elapsedMs) {
    if (gTimeAdvance != 0) {
        return gTimeAdvance > 0 ? U32(gTimeAdvance) : 0;
    }
    const F32 scaled = F32(elapsedMs) * gTimeScale;
    if (!(scaled > 0.0f)) {
        return 0;
    }
    return scaled < MaxSimStepMs ? U32(scaled) : U32(MaxSimStepMs);
}

void setFrameRateVariable(const char* name, F64 averageSeconds) {
    if (averageSeconds <= 0) {
        return;
    }
    const Con::NumberText text{1.0 / averageSeconds, "%4.1f"};
    Con::setVariableValue(name, text.text);
}

// A running average over the frames, published about every 0.75 s.
void refreshFrameRates() {
    FrameRates& rates = gFrameRates;
    const F64 realNow = GameInterface::nowMs() * 0.001;
    const F64 virtualNow = getAccumulatedTimeMs() * 0.001;
    if (!rates.started) {
        rates.started = true;
        rates.refreshMarkSeconds = realNow + 0.25;
    }
    rates.frames += 1;
    if (rates.frames > 1) {
        RenderQualityManager::setLastFrameSeconds(F32(realNow - rates.lastRealSeconds));
        rates.averageRealSeconds =
            (realNow - rates.lastRealSeconds) * 0.07 + rates.averageRealSeconds * 0.93;
        rates.averageVirtualSeconds =
            (virtualNow - rates.lastVirtualSeconds) * 0.07 + rates.averageVirtualSeconds * 0.93;
    }
    rates.lastRealSeconds = realNow;
    rates.lastVirtualSeconds = virtualNow;
    if (realNow - rates.refreshMarkSeconds > 0.5) {
        setFrameRateVariable("fps::real", rates.averageRealSeconds);
        setFrameRateVariable("fps::virtual", rates.averageVirtualSeconds);
        rates.refreshMarkSeconds = realNow + 0.25;
    }
}

// Draws a frame when there is a canvas, rendering is on and the window is not minimised;
// with "frameSkip" n only every n-th frame is drawn in full.
void renderFrame() {
    if (!Canvas || !isRenderEnabled() || isWindowMinimized()) {
        return;
    }
    const bool skip = gFrameSkip != 0 && S64(gRenderedFrames) % S64(gFrameSkip) != 0;
    DFManager::instance().update();
    Canvas->renderScreen(skip);
    TextureManager::processDelayedLoads();
    ++gRenderedFrames;
}

} // namespace

F32 frameDecayFactor(F32 base, F32 periodSeconds, U32 minFrames, U32* stamp) {
    const U32 frames = U32(gFrameRates.frames);
    if (frames - (stamp ? *stamp : 0) < minFrames) {
        return -1.0f;
    }
    if (stamp) {
        *stamp = frames;
    }
    if (!(periodSeconds > 0.0f)) {
        return 0.0f;
    }
    return F32(std::pow(F64(base), gFrameRates.averageRealSeconds / periodSeconds));
}

void bindMainLoopVariables() {
    Con::bindNativeVariable("timeScale", TypeF32, &gTimeScale);
    Con::bindNativeVariable("timeAdvance", TypeS32, &gTimeAdvance);
    Con::bindNativeVariable("frameSkip", TypeS32, &gFrameSkip);
    Con::bindNativeVariable("Sim::Time", TypeF32, &gSimTimeSeconds);
    Con::bindNativeVariable("Platform::CanSleepInBackground", TypeBool, &gCanSleepInBackground);
}

void GameInterface::mainLoop() {
    while (isRunning()) {
        playJournalStep();
        CURLManager::flushAll();
        processPlatform();
        applyMachineIdentifiers(); // handed over by the machine-description thread
        drainEvents();
        refreshCrashSettings(); // the fault handler may not look them up itself
        checkConnection();
        checkIdle();
        postTimeEvent();
    }
}

// A client's ticks follow real time closely, so with a connection to a server the loop rests
// a millisecond as before; a server alone rests until its next tick or scheduled event (real
// time at the time scale), at most a tick, and wakes early for a packet or other event.
void GameInterface::restUntilDue() {
    if (gTimeAdvance != 0 || !(gTimeScale > 0.0f) || NetConnection::getConnectionToServer()) {
        sleepMs(ClientRestMs);
        return;
    }
    const TickList& ticks = TickList::server();
    U32 dueMs = ticks.lastTickTimeMs() + TickList::TickMs - ticks.currentTimeMs();
    const S32 eventMs = Sim::timeToNextEvent();
    if (eventMs >= 0 && U32(eventMs) < dueMs) {
        dueMs = U32(eventMs);
    }
    dueMs = std::max(U32(std::ceil(F32(dueMs) / gTimeScale)), MinTimeEventMs);
    const U32 elapsedMs = nowMs() - mTimerStartMs;
    if (elapsedMs < dueMs) {
        waitForQueuedEvent(std::min(dueMs - elapsedMs, TickList::TickMs));
    }
}

void GameInterface::postTimeEvent() {
    const U32 now = nowMs();
    const U32 elapsedMs = now - mTimerStartMs;
    if (elapsedMs < MinTimeEventMs) {
        return;
    }
    mTimerStartMs = now;
    U8 record[PlatformEvent::TimeSize];
    buildTimeEvent(record, elapsedMs);
    queueEvent(record);
}

void GameInterface::onTimeEvent(U32 elapsedMs) {
    if (elapsedMs > MaxTimeEventMs) {
        Con::logWarning("Simulation is behind; %u ticks elapsed since last iteration. %s",
                        elapsedMs, Con::getCallStackString(-1, nullptr, 0));
        elapsedMs = MaxTimeEventMs; // the rest is lost, never caught up
    }
    const U32 simElapsedMs = simulatedMs(elapsedMs);
    advanceAccumulatedTime(elapsedMs);
    NetInterface* network = NetInterface::get();
    if (serverProcess(simElapsedMs, mMissionLoaded)) {
        network->sendPacketsToClients();
    }
    Sim::advanceBy(simElapsedMs);
    network->sendPacketsToServer(clientProcess(simElapsedMs, mMissionLoaded));
    network->checkHandshakeTimers();
    renderFrame();
    refreshFrameRates();
    gSimTimeSeconds = F32(getAccumulatedTimeMs() * 0.001);
    if (ProbeManager* probes = ProbeManager::existing()) {
        probes->sample(simElapsedMs);
    }
}

void GameInterface::checkConnection() {
    NetConnection* server = NetConnection::getConnectionToServer();
    if (!server) {
        return;
    }
    const U32 state = server->missionCacheState();
    if (state == NetConnection::CacheReplayingDataBlocks ||
        state == NetConnection::CacheReplayingGhosts) {
        server->advanceCacheLoad();
    }
}

void GameInterface::checkIdle() {
    if (mIdle) {
        return;
    }
    // Unsigned difference: right across the tick count's wrap-around.
    const U32 sinceActivityMs = nowMs() - mLastActivityMs;
    if (sinceActivityMs >= mIdleTimeoutMs) {
        Con::executeFunction(2, "setIdle", "1");
    }
}
