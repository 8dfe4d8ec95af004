// SoundSettings: how one sound plays. An AudioDescription holds one, and every sound the
// audio core creates keeps its own copy.
#pragma once

#include "math/mPoint.h"
#include "platform/types.h"

struct SoundSettings {
    F32 volume = 1.0f; // linear, 0..1
    bool isLooping = false;
    bool isStreaming = false;     // played from a stream source instead of one buffer
    bool is3D = false;            // positioned in the world
    F32 referenceDistance = 1.0f; // distance of full volume
    F32 maxDistance = 100.0f;     // distance of silence
    S32 coneInsideAngle = 360;    // degrees
    S32 coneOutsideAngle = 360;   // degrees
    F32 coneOutsideVolume = 1.0f;
    Point3F coneVector{0.0f, 0.0f, 1.0f}; // the source direction given to OpenAL
    F32 environmentLevel = 0.0f;
    S32 loopCount = -1;
    S32 minLoopGap = 0; // milliseconds
    S32 maxLoopGap = 0; // milliseconds
    S32 type = 0;       // the volume channel, 0..31
};
