// The lighting add-on's rules in the light manager: its score, the direction a shape's shadow
// falls in, each light's lighting model and the add-on's preferences, installed by a
// registration record as the program starts.
#include "sceneGraph/lightManager.h"

#include "lighting/kvLightingModel.h"
#include "lighting/lightingAddOn.h"
#include "lighting/lightingPreferences.h"
#include "sim/sceneObject.h"

#include <cmath>
#include <limits>

namespace {
// One fieldless rules object answers the light manager's questions from the light, shape and
// shadow state it is handed, plus the add-on's shared zone filter and preferences. Scoring refuses
// lights outside the filtered zones, then turns colour, attenuation and a weight per kind into an
// integer. The shadow path starts from each light's score field, evens out the kind weights and
// steers a per-shape direction towards the result. The zone filter has to describe the current
// object before its lights are scored.
const F32 LightManagerAddOnVisibleLevel = 0.0039215f;
const Point3F Down(0.0f, 0.0f, -1.0f);

// Ambient counts as directional because the synthetic scene light has that type yet carries the
// sun's direction and has no useful position.
bool lightManagerAddOnIsDirectional(S32 type) {
    return type == LightDescription::Vector || type == LightDescription::Ambient;
}

bool isStatic(S32 type) {
    return type == LightDescription::KVStaticPoint || type == LightDescription::KVStaticSpot;
}

bool inLightZones(const LightDescription& light, S32 zone) {
    return zone == light.zone[0] || zone == light.zone[1];
}

// A light reaching only its zones reaches an object only when one of the filter zones
// is one of them.
bool passesZoneFilter(const LightDescription& light) {
    const LightingModuleState& state = gLightingState;
    if (!state.zoneFilterActive || !light.kvDiffuseRestrictZone) {
        return true;
    }
    const S32 first = state.filterZones[0];
    const S32 second = state.filterZones[1];
    // An unset slot holds -2, so a filter without a first zone refuses every restricted light, and
    // the second slot is compared only when set. For an object in zones 3 and 5, a light
    // restricted to zone 5 fails the first test and passes the second.
    return first >= 0 && (inLightZones(light, first) || (second >= 0 && inLightZones(light, second)));
}

// The weight of a light for the shadow direction.
U32 shadowWeight(const LightDescription& light) {
    F32 weight = F32(light.score);
    // Cancels the factor 6 that addOnScore gives directional lights, so kinds compete by
    // brightness: intensity 0.5 scores 3072 and weighs 512 here. The 0.25 below does the same for
    // the static factor 4; a static light in a light group keeps 6 x 0.25 = 1.5.
    if (lightManagerAddOnIsDirectional(light.type)) {
        weight *= 0.16666667f;
    } else if (isStatic(light.type)) {
        weight *= 0.25f;
    }
    return weight > 0.0f ? U32(std::lround(weight)) : 0;
}

// Directional lights fall straight down indoors; a positioned light casts from itself towards the
// shape, indoors or out.
Point3F shadowDirectionOf(const LightDescription& light, const SceneObject& shape, bool indoors) {
    if (lightManagerAddOnIsDirectional(light.type)) {
        return indoors ? Down : light.direction;
    }
    Point3F direction = shape.getPosition() - light.position;
    direction.normalize();
    return direction;
}

// The direction of the heaviest light, blended with the second heaviest by weight; straight
// down without a light of weight above 0.
Point3F dominantDirection(const ::Vector<LightDescription*>& lights, const SceneObject& shape,
                          bool indoors) {
    const LightDescription* best = nullptr;
    const LightDescription* second = nullptr;
    U32 bestWeight = 0;
    U32 secondWeight = 0;
    for (U32 i = 0; i < lights.size(); ++i) {
        const U32 weight = shadowWeight(*lights[i]);
        // The strict comparison keeps the earlier light on a tie and keeps weight 0 from being
        // chosen. A new best must first hand its predecessor down to second place, or the
        // runner-up would be lost.
        if (weight > bestWeight) {
            second = best;
            secondWeight = bestWeight;
            best = lights[i];
            bestWeight = weight;
        } else if (weight > secondWeight) {
            second = lights[i];
            secondWeight = weight;
        }
    }
    if (best && second) {
        // Weights 300 and 200 give t = 0.6, so the best light supplies 0.6 of the direction and
        // the second 0.4. The blend is not unit length; addOnShadowDirection normalizes after
        // smoothing.
        const F32 t = F32(bestWeight) / F32(bestWeight + secondWeight);
        return shadowDirectionOf(*best, shape, indoors) * t +
               shadowDirectionOf(*second, shape, indoors) * (1.0f - t);
    }
    return best ? shadowDirectionOf(*best, shape, indoors) : Down;
}

S32 addOnScore(LightDescription& light, const Point3F& center, F32 radius) {
    if (!passesZoneFilter(light)) {
        return 0;
    }
    const ColorF& c = light.color;
    F32 intensity = 0.0f;
    F32 attenuation = 1.0f;
    F32 weight = 1.0f;
    if (lightManagerAddOnIsDirectional(light.type)) {
        const ColorF& a = light.ambientColor;
        intensity = (c.red + a.red) * 0.346f + (c.green + a.green) * 0.588f +
                    (c.blue + a.blue) * 0.07f;
        weight = 6.0f;
    } else {
        // A light coloured by its emitter scores as a fixed mid brightness, whatever its own
        // colour holds.
        intensity = light.colourFromEmitter ? 0.5f : (c.red + c.green + c.blue) * 0.3333f;
        attenuation = kvLightingModel::attenuationOf(light, center);
        weight = light.inLightGroup ? 6.0f : isStatic(light.type) ? 4.0f : 1.0f;
    }
    F32 s = intensity * attenuation;
    // The cut-off comes before the weight, so a favoured kind cannot lift an invisibly dim light
    // back in. The faintest light kept, at weight 1, scores 4.
    if (s < LightManagerAddOnVisibleLevel) {
        s = 0.0f;
    }
    // Saturates: an object centred on a light (D = 0) scores weight x 10^6 x 1024.
    const F64 score = F64(weight) * F64(s) * 1024.0;
    // Compared in F64 because F32 would round the S32 maximum up to 2^31, and converting that
    // value to S32 would overflow.
    const F64 highest = F64(std::numeric_limits<S32>::max());
    return score >= highest ? std::numeric_limits<S32>::max() : S32(score);
}

Point3F addOnShadowDirection(const LightManager& manager, const SceneObject& shape,
                             ShapeShadowState& state) {
    const U32 now = lightingClockMs();
    // Calls less than 3 ms after the last sample reuse its direction. The unsigned difference
    // stays right when the tick count wraps.
    if (now - state.shadowDirectionTime < 3) {
        return state.shadowDirection;
    }
    state.shadowDirectionTime = now;
    const bool indoors = shape.zoneOfRef(0) != 0;
    Point3F target;
    // With this preference on, the direction follows the sun alone, or straight down indoors; off,
    // it follows the heaviest lights.
    if (gLightingPreferences.kvMultiDynamicDTSShadows) {
        target = indoors ? Down : manager.sunDirection();
    } else {
        ::Vector<LightDescription*> lights;
        manager.getLights(lights);
        target = dominantDirection(lights, shape, indoors);
    }
    // Each sample moves a fifth of the way to the target, so the shadow swings instead of jumping.
    // From (0, 0, -1) towards (1, 0, 0) the sum is (0.2, 0, -0.8), normalized to about (0.24, 0,
    // -0.97).
    state.shadowDirection.addInPlace((target - state.shadowDirection) * 0.2f);
    state.shadowDirection.normalize();
    return state.shadowDirection;
}

class AddOnLightManagerRules final : public LightManagerRules {
public:
    S32 scoreLight(LightDescription& light, const Point3F& center, F32 radius) const override {
        return addOnScore(light, center, radius);
    }
    Point3F shapeShadowDirection(const LightManager& manager, const SceneObject& shape,
                                 ShapeShadowState& state) const override {
        return addOnShadowDirection(manager, shape, state);
    }
    void installGLLight(LightDescription& light, U32 slot) const override {
        kvLightingModel* model = kvLightingModel::findByName(light.kvLightingModelName);
        // The model is looked up by name and only borrows the light: it must be set before
        // applyToGL reads it and released afterwards, so the model keeps no pointer to it.
        model->setLight(&light);
        model->applyToGL(slot);
        model->resetLight();
    }
    void registerPreferences() const override { registerAddOnPreferences(); }
};

// Defined above the installer because objects in one source file are constructed from top to
// bottom, and the installer passes on this address.
const AddOnLightManagerRules gAddOnRules;

// A registration record: the light manager is made only after start-up begins.
struct AddOnRulesInstaller {
    AddOnRulesInstaller() { LightManager::setRules(&gAddOnRules); }
} gAddOnRulesInstaller;

} // namespace
