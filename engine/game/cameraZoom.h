// The smooth zoom of the game views' field of view: a default, the current value shown, the
// target it moves to, and the speed (ms for a change of 90 degrees; 0 jumps at once).
#pragma once

#include "platform/types.h"

class CameraZoom {
public:
    static constexpr F32 MinFov = 1.0f;
    static constexpr F32 MaxFov = 179.0f;
    static constexpr S32 MaxSpeedMs = 2000;
    // The step is measured against a change of this many degrees.
    static constexpr F32 SpeedDegrees = 90.0f;

    static F32 defaultFov() { return smDefaultFov; }
    static F32 currentFov() { return smCurrentFov; }
    static F32 targetFov() { return smTargetFov; }
    static S32 speedMs() { return smSpeedMs; }

    // Held to 1 .. 179; the target follows when no zoom is under way.
    static void setDefaultFov(F32 degrees);
    // Held to 0 .. 2000.
    static void setSpeedMs(S32 ms);
    // Held to 1 .. 179.
    static void setTargetFov(F32 degrees);
    // Current and target at once.
    static void jumpTo(F32 degrees);

    // Once a frame at simulation time nowMs: the current value moves toward the target,
    // the control camera takes it and "cameraFov" shows it.
    static void update(F32 nowMs);

    // Back to 90 degrees, speed 500, last step at 0.
    static void reset();

private:
    static F32 smDefaultFov;
    static F32 smCurrentFov;
    static F32 smTargetFov;
    static S32 smSpeedMs;
    static F32 smLastZoomTimeMs;
};
