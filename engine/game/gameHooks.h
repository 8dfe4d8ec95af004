// The hooks through which libraries below the game reach the game objects and the shapes:
// the interiors' entity maker, the ambient sound's place finder, the shadows' shape
// renderer and the lights' shape mounts; and those through which the game objects reach
// the game connections (game/sessionLinks.h).
#pragma once

// Installs them all; called at game start.
void installGameHooks();
