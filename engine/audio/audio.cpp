// Opening and closing the audio layer: the OpenAL library, the device and context, and the
// 16 mixer sources.
#include "audio/audio.h"

#include "audio/alxState.h"
#include "audio/audioStreamSource.h"
#include "core/log.h"

namespace Alx {

namespace {

// Deletes through looping and freeRecords alone. The pending and waiting lists are only cleared,
// being treated as further references to records that the other two own.
void freeRecords() {
    for (LoopingSound* record : gState.looping) {
        delete record;
    }
    for (LoopingSound* record : gState.freeRecords) {
        delete record;
    }
    gState.looping.clear();
    gState.loopingPending.clear();
    gState.loopingWaiting.clear();
    gState.freeRecords.clear();
}

// What audioShutdown does, without its log line. The sources go first, so that nothing
// holds the sound buffers any more when they are released.
void closeAudio() {
    alxStopAll();
    for (Slot& slot : gState.slots) {
        // A zero name means the slot has no source. audioStartup runs this before the library is
        // loaded, so the test also keeps alDeleteSources from being called then.
        if (slot.source) {
            gOpenAL.alDeleteSources(1, &slot.source);
            slot.source = 0;
        }
        clearSlot(slot);
    }
    freeRecords();
    if (gState.context) {
        // OpenAL wants a context detached before it is destroyed, and a device closed only after
        // its contexts are gone, hence this order.
        gOpenAL.alcMakeContextCurrent(nullptr);
        gOpenAL.alcDestroyContext(gState.context);
        gState.context = nullptr;
    }
    if (gState.device) {
        gOpenAL.alcCloseDevice(gState.device);
        gState.device = nullptr;
    }
    // Comes last because the calls above go through gOpenAL.
    unloadOpenAL();
}

} // namespace

// An early return leaves the device in gState; closeAudio releases it at shutdown or at the next
// startup.
bool openAudioDevice() {
    gState.device = gOpenAL.alcOpenDevice(nullptr);
    if (!gState.device) {
        Con::logWarning("audioStartup: no sound device could be opened");
        return false;
    }
    gState.context = gOpenAL.alcCreateContext(gState.device, nullptr);
    if (!gState.context) {
        Con::logWarning("audioStartup: no sound context could be created");
        return false;
    }
    // Sources belong to the current context, so this must precede alGenSources.
    gOpenAL.alcMakeContextCurrent(gState.context);
    for (Slot& slot : gState.slots) {
        gOpenAL.alGenSources(1, &slot.source);
        slot.handle = 0;
    }
    for (F32& volume : gState.channelVolumes) {
        volume = 1.0f;
    }
    // Reading the error also resets it, so later checks do not see one left by the setup above.
    gOpenAL.alGetError();
    gOpenAL.alEnable(AL_DISTANCE_MODEL);
    gOpenAL.alDistanceModel(AL_INVERSE_DISTANCE);
    alxListenerf(AL_GAIN_LINEAR, 1.0f);
    return true;
}

} // namespace Alx

bool audioStartup() {
    Con::logDebugIn(Con::LogSystem::Initialization, "audioStartup");
    // Closing first lets startup be called again, also after a failed attempt, without losing the
    // earlier device and context.
    Alx::closeAudio();
    if (!loadOpenAL()) {
        Con::logWarning("audioStartup: the OpenAL library %s could not be loaded",
                        OpenALLibraryName);
        return false;
    }
    return Alx::openAudioDevice();
}

void audioShutdown() {
    Con::logDebugIn(Con::LogSystem::Initialization, "audioShutdown");
    Alx::closeAudio();
}
