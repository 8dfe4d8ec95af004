// Server and client time processing: the tick lists and the client's per-frame steps.
#include "game/gameProcess.h"

#include "audio/ambientAudioManager.h"
#include "audio/audio.h"
#include "audio/fmodRadio.h"
#include "collision/collisionTest.h"
#include "game/effectsPackLink.h"
#include "game/gameConnection.h"
#include "game/showTool.h"
#include "game/tickList.h"
#include "platform/iTickable.h"
#include "platform/platformTime.h"

namespace {

// Advances the server's and the client's tick lists and runs the client's work around them.
// clientProcess first advances the clocks and the ticks, then places the listener and runs the
// collision tests from the camera as it stands after those ticks, and last steps sound and media.
// Sound keeps its own pace through gLastAudioFrameMs, in real and not simulated time.
constexpr U32 AudioFramePeriodMs = 125;

U32 gLastAudioFrameMs = 0;
void (*gMediaFrameStep)() = nullptr;

void processAudioFrame() {
    const U32 now = getRealMilliseconds();
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x70 it is 128,
    // so the step is due.
    if (now - gLastAudioFrameMs < AudioFramePeriodMs) {
        return;
    }
    alxProcessFrame();
    gAmbientAudioManager.update();
    fmodProcessFrame();
    gLastAudioFrameMs = now;
}

// The sound listener follows the game camera.
void placeListener() {
    GameConnection* connection = GameConnection::getConnectionToServer();
    Matrix44F camera;
    // Without a camera the listener is not moved and keeps its last place.
    if (connection && connection->getControlCameraTransform(0.0f, &camera)) {
        alxListenerTransform(camera);
    }
}

// The collision test tool's switched-on tests run around the camera.
void runCollisionTests() {
    GameConnection* connection = GameConnection::getConnectionToServer();
    Matrix44F camera;
    if (connection && connection->getControlCameraTransform(0.0f, &camera)) {
        CollisionTestTool::instance().collide(camera);
    }
}

} // namespace

void setMediaFrameStep(void (*step)()) {
    gMediaFrameStep = step;
}

bool serverProcess(U32 timeDeltaMs, bool process) {
    return TickList::server().advanceServerTime(timeDeltaMs, process);
}

bool clientProcess(U32 timeDeltaMs, bool process) {
    ShowTool::advanceTime(timeDeltaMs);
    if (const EffectsPackLink* link = effectsPackLink()) {
        link->notifyClientZoneIn();
    }
    ITickable::advanceTime(timeDeltaMs);
    const bool ticked = TickList::client().advanceClientTime(timeDeltaMs, process);
    placeListener();
    runCollisionTests();
    if (GameConnection* connection = GameConnection::getConnectionToServer()) {
        connection->detectLag();
    }
    processAudioFrame();
    // Null until a step is installed, and setting null again removes it.
    if (gMediaFrameStep) {
        gMediaFrameStep();
    }
    return ticked;
}
