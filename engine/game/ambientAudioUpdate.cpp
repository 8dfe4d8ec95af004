// The game's part of the ambient manager's frame: finding where the control camera is, the
// interior under it, and the water the listener is under.
#include "game/ambientAudioUpdate.h"

#include "audio/ambientAudioManager.h"
#include "audio/audio.h"
#include "core/log.h"
#include "game/gameConnection.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"
#include "terrain/waterBlock.h"

namespace {

// The camera blend advances as for one rendered frame.
constexpr F32 CameraStepSeconds = 0.032f;
// How far straight down an interior is looked for. A camera more than 2000 units above one counts
// as having none below it.
constexpr F32 RayLength = 2000.0f;

// Fills in all that comes from the interior except outsideScale, which the callers set themselves.
// The interior must not be null, since it is used at once.
void describeInterior(InteriorInstance* interior, AmbientPlace& place) {
    place.interior = interior;
    place.audioProfile = interior->getAudioProfile();
    place.audioEnvironment = interior->getAudioEnvironment();
    place.alarm = interior->inAlarmState();
    place.transform = interior->getTransform();
}

// The first client water block holding the listener gives the environment.
void findWaterAtListener(AmbientPlace& place) {
    // The position is the sound listener's, not the camera point that findPlace works from, so the
    // two answers may concern different places.
    Point3F listener(0.0f, 0.0f, 0.0f);
    alxGetListener3f(AL_POSITION, &listener.x, &listener.y, &listener.z);
    WaterBlock* water = WaterBlock::findHolding(Container::clientContainer(), listener);
    place.underwater = water != nullptr;
    place.waterEnvironment = water ? water->audioEnvironment() : nullptr;
}

// Returns false only when the object hit is not an interior instance. A miss or an outside surface
// returns true with place untouched, so the values the caller put there stand for "outside".
bool findPlace(const AmbientAudioManager& manager, const Point3F& camera, AmbientPlace& place) {
    RayHitInfo hit;
    hit.clearForCast();
    const Point3F below = camera - Point3F(0.0f, 0.0f, RayLength);
    if (!Container::clientContainer().rayCast(camera, below, InteriorObjectType, &hit)) {
        return true;
    }
    if (hit.surfaceIndex == -1) {
        // Between surfaces: the frame keeps what it had.
        place.outsideScale = manager.getOutsideScale();
        // The cast gives null when there is no current interior, and then only outsideScale is
        // carried over.
        if (InteriorInstance* current =
                dynamic_cast<InteriorInstance*>(manager.getCurrentInterior())) {
            describeInterior(current, place);
        }
        return true;
    }
    InteriorInstance* interior = dynamic_cast<InteriorInstance*>(hit.object);
    if (!interior) {
        Con::logError("AmbientAudioManager::getOutsideScale: invalid interior on collision");
        return false;
    }
    // The surface index is looked up in detail level 0. Without that level the outside test is
    // skipped and the hit is treated as inside.
    const Interior* level = interior->detailInterior(0);
    if (level && level->isOutsideSurface(hit.surfaceIndex)) {
        return true;
    }
    // Starts as fully inside, which holds if the call leaves it unset. The place stores the
    // opposite measure: an inside scale of 0.25 gives an outsideScale of 0.75.
    F32 inside = 1.0f;
    interior->getPointInsideScale(camera, &inside);
    place.outsideScale = 1.0f - inside;
    describeInterior(interior, place);
    return true;
}

bool findCamera(Point3F& position) {
    GameConnection* connection = GameConnection::getConnectionToServer();
    Matrix44F camera;
    if (!connection || !connection->getControlCameraTransform(CameraStepSeconds, &camera)) {
        return false;
    }
    // Column 3 of the transform is its translation, here the camera's position.
    camera.getColumn(3, position);
    return true;
}

// The functions must stand in the order of the struct's members. The object has static lifetime
// because installAmbientPlaceFinder hands out its address.
const AmbientPlaceFinder Finder = {findCamera, findPlace, findWaterAtListener};

} // namespace

void installAmbientPlaceFinder() {
    AmbientAudioManager::setPlaceFinder(&Finder);
}
