// The hooks through which libraries below the game reach the game objects and the shapes:
// the interiors' entity maker, the ambient sound's place finder and the shadows' shape
// renderer.
#pragma once

// Installs them all; called at game start.
void installGameHooks();
