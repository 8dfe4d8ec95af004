// Server and client time processing. The game objects' tick lists are not built yet; the
// client side advances the tickable objects and, every 125 ms of real time, the sound layer,
// the ambient sound and the internet radio.
#include "game/gameProcess.h"

#include "audio/ambientAudioManager.h"
#include "audio/audio.h"
#include "audio/fmodRadio.h"
#include "platform/iTickable.h"
#include "platform/platformTime.h"

namespace {

constexpr U32 AudioFramePeriodMs = 125;

U32 gLastAudioFrameMs = 0;

void processAudioFrame() {
    const U32 now = getRealMilliseconds();
    if (now - gLastAudioFrameMs < AudioFramePeriodMs) {
        return;
    }
    alxProcessFrame();
    gAmbientAudioManager.update();
    fmodProcessFrame();
    gLastAudioFrameMs = now;
}

} // namespace

bool serverProcessTime(U32 timeDeltaMs, bool missionLoaded) {
    return false;
}

bool clientProcessTime(U32 timeDeltaMs, bool missionLoaded) {
    const bool ticked = ITickable::advanceTime(timeDeltaMs);
    processAudioFrame();
    return ticked;
}
