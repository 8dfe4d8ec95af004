// The audio core's memory of one looping or streaming sound, kept whether or not the sound
// holds a mixer slot, so that it can be restarted after losing one.
#pragma once

#include "audio/soundSettings.h"
#include "console/simObjectPtr.h"
#include "core/resManager.h"

class AudioSampleEnvironment;

struct SoundRecord {
    // The sound's handle with its state bits (see alxState.h).
    U32 handle = 0;
    SoundSettings settings;
    SimObjectPtr<AudioSampleEnvironment> environment;
    Point3F position;
    Point3F direction{0.0f, 1.0f, 0.0f};
    F32 pitch = 1.0f;
    // Loudness at the listener while it waits for a slot.
    F32 score = 0.0f;
    // The tick count, in milliseconds, when it lost its slot.
    U32 slotLossTimeMs = 0;

    // Back to a fresh record: no handle, environment or score, default settings, direction
    // (0, 1, 0) and pitch 1.
    void resetRecord();
};

// A looping sound played from one buffer.
struct LoopingSound : SoundRecord {
    ResourceHandle buffer;

    void reset() {
        resetRecord();
        buffer.release();
    }
};
