// The lighting add-on's module state and its default lighting of scene objects. Object
// lighting is a bracket: SceneObject::setupLights fills the state and installs GL lights,
// SceneObject::resetLights empties it; between the two only one object's lights are live.
#pragma once

#include "math/mColor.h"
#include "math/mMatrix.h"
#include "platform/types.h"
#include "sceneGraph/lightManager.h"

#include <vector>

class SceneObject;

struct LightingModuleState {
    // The synthetic light of type "Ambient" reused for every object lit from a scene sample.
    LightDescription sceneAmbientLight;
    // Set per object while its lights are installed.
    bool receiveSunAsVector = false;
    bool adaptiveSelfIllumination = false;
    bool customAmbient = false;
    bool customAmbientOnlySelfIllum = false;
    // The sun colour self-illuminated materials use.
    ColorF sunColour = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    // Lights that reach only their zones reach only objects in these (-2: not set).
    bool zoneFilterActive = false;
    S32 filterZones[2] = {-2, -2};
    // The light-group lights installed for the shape drawn now.
    std::vector<LightDescription*> lightGroupLights;
};

extern LightingModuleState gLightingState;

// Called by the lighting models when a sun or ambient light goes to GL: the diffuse for the
// sun, the ambient for any other type, with alpha 1; nothing while customAmbient is set.
void recordSunColour(const LightDescription& light, const ColorF& diffuse,
                     const ColorF& ambient);
// Clears the filter; enabling sets it to the first two zones of an object that is neither
// an interior nor a terrain.
void setInteriorZoneFilter(bool enable, SceneObject* object);
// The preference, multitexturing usable, and more than two texture units.
bool interiorDetailMapsEnabled();

// The default bodies of SceneObject::setupLights and SceneObject::resetLights.
void setupObjectLights(SceneObject* object);
void resetObjectLights(SceneObject* object);
// Makes them the scene objects' defaults; called at game start.
void installObjectLightingHooks();

// The world transform of a shape's mount point; false for an object that is no shape. The
// shapes' library stands above this one, so game start installs it.
typedef bool (*MountTransformFunction)(SceneObject* object, U32 mountPoint, Matrix44F& out);
void setMountTransformFunction(MountTransformFunction function);
// The installed function's answer; false without one.
bool mountTransformOf(SceneObject* object, U32 mountPoint, Matrix44F& out);
// Moves an animated light with the object it is attached to: on a shape, the mount point's
// transform times the light's mount offset becomes the light's transform, and its
// translation the position; on any other object, the object's position.
void followAttachedObject(SceneObject* attached, U32 mountPoint, const Matrix44F& mountOffset,
                          Matrix44F& lightTransform, Point3F& position);

// The millisecond tick count the shadow-direction sampling reads; tests set their own.
typedef U32 (*LightingClock)();
void setLightingClock(LightingClock clock);
U32 lightingClockMs();
