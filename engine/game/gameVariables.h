// The game's and the move commands' script variables (game start).
#pragma once

// Logs the build and protocol versions and binds the display and render preferences.
void registerGameVariables();
// Binds the move variables and the trigger counts.
void registerMoveVariables();
