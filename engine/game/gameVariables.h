// The game's and the move commands' script variables (game start).
#pragma once

#include "platform/types.h"

// The globals the game's own code reads.
struct GameVariables {
    // "cameraFov": the field of view the zoom shows now, in degrees.
    static F32 cameraFov;
    // "cameraDist": the third-person camera's distance.
    static F32 cameraDist;
};

// Logs the build and protocol versions and binds the game's globals with their defaults:
// display and render preferences, movement speed, camera distances, statistics.
void registerGameVariables();
// Binds the move variables and the trigger counts.
void registerMoveVariables();
