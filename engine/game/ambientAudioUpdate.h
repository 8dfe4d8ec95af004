// The world's answers to the ambient sound manager: where the control camera is, the
// interior under it and the water at the listener.
#pragma once

// Installs the place finder into the ambient manager; called at game start.
void installAmbientPlaceFinder();
