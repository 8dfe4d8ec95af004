// The light set-up of static shapes: the scene sample or the record's custom colour lights
// the shape, and the record's flags steer how the lighting models treat it.
#include "lighting/shapeLighting.h"

#include "lighting/lightingAddOn.h"
#include "lighting/lightingPreferences.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/netConnection.h"
#include "sim/sceneObject.h"

namespace {

// Both hooks stay null until installed. Without the first, shapes count as on; without the second,
// light groups add no lights.
ShapeOnStateFunction gOnState = nullptr;
LightGroupLightFunction gLightGroupLight = nullptr;
constexpr F32 DarkSample = 0.01f;

ColorF shapeLightingSetupScaled(const ColorF& color, F32 factor) {
    return ColorF(color.red * factor, color.green * factor, color.blue * factor,
                  color.alpha * factor);
}

// Null when there is no client scene graph; set-up then does nothing, and reset still clears the
// shared state.
LightManager* clientLightManager() {
    return gClientSceneGraph ? gClientSceneGraph->getLightManager() : nullptr;
}

} // namespace

void setShapeOnStateFunction(ShapeOnStateFunction function) {
    gOnState = function;
}

void setLightGroupLightFunction(LightGroupLightFunction function) {
    gLightGroupLight = function;
}

namespace {

// The record's light-group lights, as the connection to the server has them, join the
// frame's lights for this shape.
void submitLightGroup(const LightingProperties& record, LightManager* manager) {
    NetConnection* server = NetConnection::getConnectionToServer();
    if (!server || !gLightGroupLight) {
        return;
    }
    for (S32 index : record.lightGroupIds) {
        // A light whose ghost is not present on this client is skipped, as is one for which the
        // hook returns null.
        NetObject* ghost = server->clientGhostAt(index);
        LightDescription* light = ghost ? gLightGroupLight(ghost) : nullptr;
        if (!light) {
            continue;
        }
        // The list is what lets resetShapeLights take these lights out again and clear their
        // marks. It holds borrowed pointers, so the lights must outlive the drawing of the shape.
        gLightingState.lightGroupLights.push_back(light);
        light->inLightGroup = true;
        manager->submitLight(light);
    }
}

} // namespace

ColorF customAmbientColour(const LightingProperties& record) {
    const bool off = record.owner && gOnState && !gOnState(record.owner);
    return off ? record.customAmbientLightingWhenOff : record.customAmbientLighting;
}

// Call before drawing the shape, with resetShapeLights after it. The settings go into the one
// shared gLightingState, so two shapes cannot be set up at the same time.
void setupShapeLights(LightingProperties& record, SceneObject* object) {
    LightManager* manager = clientLightManager();
    if (!manager) {
        return;
    }
    LightingModuleState& state = gLightingState;
    state.receiveSunAsVector = record.receiveSunLight;
    state.adaptiveSelfIllumination = record.useAdaptiveSelfIllumination;
    state.customAmbient = record.useCustomAmbientLighting;
    state.customAmbientOnlySelfIllum = record.customAmbientSelfIllumination;

    ColorF sample(0.0f, 0.0f, 0.0f, 1.0f);
    if (object->sampleSceneLighting(sample)) {
        // A custom colour limited to self-illumination does not replace the scene sample; it still
        // reaches the state as sunColour below.
        const bool custom =
            record.useCustomAmbientLighting && !record.customAmbientSelfIllumination;
        if (custom) {
            sample = customAmbientColour(record);
        }
        if (!record.receiveSunLight || custom) {
            // A sample of 0.003 per channel sums to 0.009 and submits no light, yet the sun is
            // switched off all the same.
            if (sample.red + sample.green + sample.blue > DarkSample) {
                const F32 diffuseShare = gLightingPreferences.kvDynamicDTSShadingDiffuseAmount;
                LightDescription& light = state.sceneAmbientLight;
                light.type = LightDescription::Ambient;
                light.direction = manager->sunLight() ? manager->sunLight()->direction
                                                      : Point3F(1.0f, 1.0f, 1.0f);
                // The two parts add up to the sample: with a share of 0.25, a red of 0.8 gives 0.2
                // directional and 0.6 ambient. The light lives in the shared state, so its address
                // stays valid until the reset removes it.
                light.color = shapeLightingSetupScaled(sample, diffuseShare);
                light.ambientColor = shapeLightingSetupScaled(sample, 1.0f - diffuseShare);
                manager->submitLight(&light);
            }
            manager->sunEnabled = false;
        } else {
            manager->sunLevel = 1.0f;
        }
    }
    submitLightGroup(record, manager);
    state.sunColour = record.useCustomAmbientLighting ? customAmbientColour(record)
                                                      : ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    setInteriorZoneFilter(true, object);
    // Comes last because the sampled light and the group lights must have been submitted before
    // lights are installed for the shape's box.
    manager->installGLLightsForBox(object->getWorldBox());
}

// Undoes the set-up. The ambient light is removed without asking whether it was submitted, since
// the set-up leaves no note of that.
void resetShapeLights(LightingProperties& record, SceneObject* object) {
    LightingModuleState& state = gLightingState;
    if (LightManager* manager = clientLightManager()) {
        manager->removeLight(&state.sceneAmbientLight);
        for (LightDescription* light : state.lightGroupLights) {
            light->inLightGroup = false;
            manager->removeLight(light);
        }
        manager->uninstallGLLights();
    }
    // Emptied only after the loop above has used it; entries left behind would be removed again
    // after the next shape. This and the flags are reset even without a light manager.
    state.lightGroupLights.clear();
    state.receiveSunAsVector = false;
    state.adaptiveSelfIllumination = false;
    state.customAmbient = false;
    state.customAmbientOnlySelfIllum = false;
    setInteriorZoneFilter(false, object);
}
