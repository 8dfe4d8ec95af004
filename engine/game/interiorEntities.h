// The maker of the game objects an interior file carries (interior/interiorEntityHooks.h).
#pragma once

// Installs the maker into the placed interiors; called at game start.
void installInteriorEntityHooks();
