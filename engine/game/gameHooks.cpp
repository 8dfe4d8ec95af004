// The game's hooks into the libraries below it and the session's into the game objects.
#include "game/gameHooks.h"

#include "game/ambientAudioUpdate.h"
#include "game/interiorEntities.h"
#include "game/sessionLinks.h"
#include "game/shapeBase.h"
#include "lighting/lightingAddOn.h"
#include "ts/tsShadowMaskRenderer.h"

namespace {

// A shape's mount point for the lights that follow it.
bool shapeMountTransform(SceneObject* object, U32 mountPoint, Matrix44F& out) {
    ShapeBase* shape = dynamic_cast<ShapeBase*>(object);
    if (!shape) {
        return false;
    }
    shape->getMountTransform(mountPoint, &out);
    return true;
}

} // namespace

void installGameHooks() {
    installInteriorEntityHooks();
    installAmbientPlaceFinder();
    installShadowMaskRenderer();
    installSessionLinks();
    setMountTransformFunction(shapeMountTransform);
}
