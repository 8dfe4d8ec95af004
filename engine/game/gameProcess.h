// The per-time-event steps of the two sides of the simulation.
#pragma once

#include "platform/types.h"

// Each advances its side by timeDeltaMs of simulated time; true when ticks were processed.
// While process is false (no mission loaded) the clocks and moves run, but nothing ticks.
bool serverProcess(U32 timeDeltaMs, bool process);
// The client frame: the shape viewer, the effects pack's zone-in step, tickable objects,
// the client tick list, the listener at the camera, the lag icon, every 125 ms of real time
// the sound layer, ambient sound and radio, and last the media step.
bool clientProcess(U32 timeDeltaMs, bool process);

// The media pipeline, which stands above the game, installs its frame step here; without
// it the client frame has none.
void setMediaFrameStep(void (*step)());
