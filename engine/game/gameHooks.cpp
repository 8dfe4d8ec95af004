// The game's hooks into the libraries below it.
#include "game/gameHooks.h"

#include "game/ambientAudioUpdate.h"
#include "game/interiorEntities.h"
#include "ts/tsShadowMaskRenderer.h"

void installGameHooks() {
    installInteriorEntityHooks();
    installAmbientPlaceFinder();
    installShadowMaskRenderer();
}
