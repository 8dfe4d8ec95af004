// The terrain library's part of the mission lighting pass: the terrain chunks of the
// lighting cache.
#pragma once

// Fills those entries of SceneLighting::environment(); once at game start.
void installTerrainSceneLightingHooks();
