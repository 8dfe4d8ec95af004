// The pack's path datablocks and path curves offered to the game's particle emitters.
#pragma once

namespace spkParticlePaths {
// Installs and removes the game's particle path link (at the pack's start and shutdown).
void install();
void remove();
} // namespace spkParticlePaths
