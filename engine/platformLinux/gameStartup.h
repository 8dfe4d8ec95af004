// The steps of the application's life that live outside GameInterface: game start with the
// mods, and the script variables of the main loop.
#pragma once

#include "platform/types.h"

// Game start after platform start; ends with loadMods, whose result it returns.
bool startGame(S32 argc, const char** argv);
// The mods' search paths, "$modPath", every script mod's "main.cs" (the last mod first),
// then "doStart"; from then on namespace lookups use their tables. False when the mod list
// is too long for "$modPath".
bool loadMods(S32 argc, const char** argv);
// Binds "timeScale", "timeAdvance", "frameSkip", "Sim::Time" and
// "Platform::CanSleepInBackground" to the main loop's values.
void bindMainLoopVariables();
