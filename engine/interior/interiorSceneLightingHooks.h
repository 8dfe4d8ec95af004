// The interior library's part of the mission lighting pass: the light-map manager's texture
// work around a pass and the interiors' file names in its progress lines.
#pragma once

// Fills those entries of SceneLighting::environment(); once at game start.
void installInteriorSceneLightingHooks();
