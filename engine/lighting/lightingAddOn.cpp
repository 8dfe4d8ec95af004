// The lighting add-on's module state, the default lighting of scene objects, the zone filter
// and the recorded sun colour.
#include "lighting/lightingAddOn.h"

#include "lighting/lightingPreferences.h"
#include "math/mathBackend.h"
#include "platform/glCapabilities.h"
#include "platform/platformTime.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"

#include <algorithm>

// Keeps the state that one object's lighting setup shares with light scoring and GL installation.
// Setup decides how the sun reaches the object, turns its scene sample into either a sun level or
// a substitute light, sets the zone filter and then installs the lights; reset takes the light and
// filter away again. Because every object reuses the same light and filter, each setup needs its
// reset before the next object. The clock and the mount-point lookup are replaceable functions.
LightingModuleState gLightingState;

namespace {
LightingClock gClock = getRealMilliseconds;
MountTransformFunction gMountTransform = nullptr;

// The outside zone is the scene root's zone 0.
bool standsOnlyOutside(const SceneObject& object) {
    // An object straddling a portal has two zone references and fails, even if one of them is zone
    // 0.
    return object.zoneRefCount() == 1 && object.zoneOfRef(0) == 0;
}

ColorF scaled(const ColorF& color, F32 factor) {
    return ColorF(color.red * factor, color.green * factor, color.blue * factor,
                  color.alpha * factor);
}

// Lights the object with a synthetic ambient light made from the scene sample in place of
// the sun, or dims the real sun by the sample.
void applySceneSample(LightManager& manager, const ColorF& sample) {
    LightingModuleState& state = gLightingState;
    if (state.receiveSunAsVector) {
        // The sun keeps its own colour and takes only the sample's mean brightness: (0.6, 0.5,
        // 0.4) gives level 0.5.
        const F32 level = (sample.red + sample.green + sample.blue) * 0.33333334f;
        manager.sunLevel = std::clamp(level, 0.0f, 1.0f);
        return;
    }
    const F32 diffuseShare = gLightingPreferences.kvDynamicDTSShadingDiffuseAmount;
    LightDescription& light = state.sceneAmbientLight;
    light.type = LightDescription::Ambient;
    light.direction = manager.sunDirection();
    // The two shares add up to the sample: at a diffuse amount of 0.3, a channel of 0.5 becomes
    // 0.15 diffuse and 0.35 ambient.
    light.color = scaled(sample, diffuseShare);
    light.ambientColor = scaled(sample, 1.0f - diffuseShare);
    // The manager is given the shared light itself, which resetObjectLights later removes by the
    // same address. The real sun is then switched off so that the object is not lit twice.
    manager.submitLight(&light);
    manager.sunEnabled = false;
}
} // namespace

void recordSunColour(const LightDescription& light, const ColorF& diffuse,
                     const ColorF& ambient) {
    LightingModuleState& state = gLightingState;
    // While a custom ambient is in force, the recorded colour must not be overwritten by lights
    // going to GL.
    if (state.customAmbient) {
        return;
    }
    state.sunColour = light.type == LightDescription::Vector ? diffuse : ambient;
    state.sunColour.alpha = 1.0f;
}

void setInteriorZoneFilter(bool enable, SceneObject* object) {
    LightingModuleState& state = gLightingState;
    // Clearing first means that an early return leaves no zones of the previous object behind, and
    // that an object with one zone leaves the second slot at -2.
    state.zoneFilterActive = false;
    state.filterZones[0] = -2;
    state.filterZones[1] = -2;
    if (!enable || !object || (object->getTypeMask() & (InteriorObjectType | TerrainObjectType))) {
        return;
    }
    // The filter is active even for an object without zone references; both slots then stay -2 and
    // zone-restricted lights are refused.
    state.zoneFilterActive = true;
    const U32 count = std::min(object->zoneRefCount(), 2u);
    for (U32 i = 0; i < count; ++i) {
        state.filterZones[i] = object->zoneOfRef(i);
    }
}

bool interiorDetailMapsEnabled() {
    const GLCapabilities& caps = gGLCapabilities;
    return gLightingPreferences.kvDetailMaps && caps.multitextureSupported &&
           !caps.disableARBMultitexture && caps.maxTextureUnits > 2;
}

void setupObjectLights(SceneObject* object) {
    LightManager* manager = gClientSceneGraph ? gClientSceneGraph->getLightManager() : nullptr;
    if (!manager) {
        return;
    }
    // Set before the sample is applied, because applySceneSample chooses between dimming the sun
    // and replacing it by this flag.
    gLightingState.receiveSunAsVector =
        gLightingPreferences.kvDynamicDTSVectorLighting && standsOnlyOutside(*object);
    ColorF sample(0.0f, 0.0f, 0.0f, 1.0f);
    if (object->sampleSceneLighting(sample)) {
        applySceneSample(*manager, sample);
    }
    // The filter must hold this object's zones before lights are installed, since addOnScore
    // consults it. An object that gives no sample still gets its filter and lights.
    setInteriorZoneFilter(true, object);
    manager->installGLLightsForBox(object->getWorldBox());
}

void resetObjectLights(SceneObject* object) {
    LightManager* manager = gClientSceneGraph ? gClientSceneGraph->getLightManager() : nullptr;
    if (manager) {
        manager->removeLight(&gLightingState.sceneAmbientLight);
        manager->uninstallGLLights();
    }
    // Cleared even without a light manager, so the filter never outlives the object it was set
    // for.
    setInteriorZoneFilter(false, object);
}

void installObjectLightingHooks() {
    // Starts from the current hooks so that replacing these two leaves the others as they were.
    SceneObject::LightingHooks hooks = SceneObject::lightingHooks();
    hooks.setupLights = setupObjectLights;
    hooks.resetLights = resetObjectLights;
    SceneObject::setLightingHooks(hooks);
}

void setMountTransformFunction(MountTransformFunction function) {
    gMountTransform = function;
}

bool mountTransformOf(SceneObject* object, U32 mountPoint, Matrix44F& out) {
    return gMountTransform && gMountTransform(object, mountPoint, out);
}

void followAttachedObject(SceneObject* attached, U32 mountPoint, const Matrix44F& mountOffset,
                          Matrix44F& lightTransform, Point3F& position) {
    Matrix44F mount;
    if (!mountTransformOf(attached, mountPoint, mount)) {
        // Without a mount transform only the position follows; lightTransform keeps its previous
        // value.
        position = attached->getPosition();
        return;
    }
    // A separate result keeps the product from overwriting its own input if the caller passes one
    // matrix as both offset and light transform.
    Matrix44F result;
    MathBackend::matrixMultiply(mount, mountOffset, result);
    lightTransform = result;
    lightTransform.getColumn(3, position);
}

void setLightingClock(LightingClock clock) {
    // Null restores the real-time clock, so lightingClockMs can call gClock without a test.
    gClock = clock ? clock : getRealMilliseconds;
}

U32 lightingClockMs() {
    return gClock();
}
