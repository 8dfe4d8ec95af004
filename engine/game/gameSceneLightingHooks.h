// The game library's part of the mission lighting pass: the connection to the server it
// belongs to.
#pragma once

// Fills those entries of SceneLighting::environment(); once at game start.
void installGameSceneLightingHooks();
