// A shape's dynamic shadows, one per shadow-casting light, and the script function that
// sets the shadow detail level.
#include "console/consoleFunctions.h"
#include "console/consoleVariables.h"
#include "dgl/viewGL.h"
#include "game/shapeBase.h"
#include "game/shapeBaseData.h"
#include "lighting/kvLightingModel.h"
#include "lighting/lightingPreferences.h"
#include "lighting/shapeShadow.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"
#include "sceneGraph/lightManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/objectTypes.h"
#include "ts/tsRenderState.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>
#include <cmath>

// The script text is parsed as a number and clamped before anything else uses it, so 1.7 counts as
// 1 and -2 as 0, both in the comparison with the current level and in the stored preference.
ConsoleFunction(setShadowDetailLevel, void, 2, 2, "(level)") {
    F32 level = stringToFloat(argv[1]);
    level = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
    // Changes under 0.001 keep the current values.
    if (std::fabs(level - gShadowDetail.shadowLevel) < 0.001f) {
        return;
    }
    setShadowDetail(level);
    Con::setVariableFloat("$Pref::shadows", level);
}

namespace {

// A zero vector comes back unchanged, since dividing by its length would give no usable direction.
Point3F shapeBaseShadowNormalised(const Point3F& p) {
    const F32 length = p.length();
    return length > 0.0f ? p * (1.0f / length) : p;
}

// The shape's centre (halved for a blob) moved in x and y as far as the datablock's origin
// node has moved from its rest position, scaled and carried into the world.
Point3F shadowOrigin(const ShapeBase& object, bool beyondLevel) {
    const TSShapeInstance* instance = object.getShapeInstance();
    const TSShape* shape = instance->getShape();
    Point3F origin = beyondLevel ? shape->center * 0.5f : shape->center;
    const S32 node = object.shapeData()->shadowOriginNode;
    // A negative node, or one outside either the current or the rest transforms, leaves the centre
    // as the origin.
    if (node >= 0 && U32(node) < instance->nodeTransforms.size() &&
        U32(node) < shape->defaultTrans.size()) {
        Point3F now;
        instance->nodeTransforms[U32(node)].getColumn(3, now);
        // Only movement since the rest pose counts: a node resting at x = 0.2 and now at 0.5
        // shifts the origin by 0.3. Height stays that of the centre.
        origin.x += now.x - shape->defaultTrans[U32(node)].x;
        origin.y += now.y - shape->defaultTrans[U32(node)].y;
    }
    const Point3F& scale = object.getScale();
    // The offset is still in object space here, so it must be scaled before the render transform
    // carries it into the world.
    origin = Point3F(origin.x * scale.x, origin.y * scale.y, origin.z * scale.z);
    object.getRenderTransform().transformPointInPlace(origin);
    return origin;
}

} // namespace

// Walks the lights from the light manager, works out a direction and a strength for each, and
// hands those that are strong enough to castShadow. With multiple shadows off, the first light
// that gets through ends the loop.
void ShapeBase::drawShadow(F32 distance, F32 fade) {
    LightingProperties& lighting = lightingProperties();
    SceneGraph* graph = getSceneGraph() ? getSceneGraph() : gClientSceneGraph;
    // The datablock's off level is a threshold on the detail setting: with shadowOffLevel 0.5, a
    // detail level of 0.4 draws nothing, while 0.5 goes on.
    if (lighting.disableDynamicShadows || !mShapeData || !mShapeInstance || !graph ||
        mShapeData->shadowOffLevel > gShadowDetail.shadowLevel) {
        return;
    }
    const TSShape* shape = mShapeInstance->getShape();
    if (!shape || shape->subShapeFirstNode.empty()) {
        return;
    }
    LightManager* manager = graph->getLightManager();

    // The ambient light goes last: it falls back to the smoothed shadow direction.
    ::Vector<LightDescription*> lights;
    manager->getBestLights(lights);
    for (U32 i = 0; i < lights.size(); ++i) {
        if (lights[i]->type == LightDescription::Ambient) {
            LightDescription* ambient = lights[i];
            lights.eraseAt(i);
            lights.pushBack(ambient);
            // Leaving at once matters because the list has just been reordered; going on would
            // meet the appended light again.
            break;
        }
    }

    const bool multiple = gLightingPreferences.kvMultiDynamicDTSShadows != 0;
    const bool staticCaster = (getTypeMask() & StaticShadowCasterObjectType) != 0;
    // Counts the lights passed to castShadow so far. The ambient light comes last, so it sees the
    // total of the others.
    U32 drawnCount = 0;
    for (LightDescription* light : lights) {
        if (!light->kvCastsShadows) {
            continue;
        }
        // Static shadow casters already shadow the static lighting.
        if (staticCaster && (light->type == LightDescription::Vector ||
                             light->type == LightDescription::KVStaticPoint ||
                             light->type == LightDescription::KVStaticSpot)) {
            continue;
        }
        Point3F direction;
        F32 strength = 3.0f;
        // With a single shadow the light still sets the strength and the shadow object used, but
        // the direction is the manager's smoothed one whatever the light's type.
        if (!multiple) {
            direction = manager->shapeShadowDirection(*this, shadowState());
        } else if (light->type == LightDescription::Vector) {
            direction = light->direction;
        } else if (light->type == LightDescription::Ambient) {
            direction = manager->shapeShadowDirection(*this, shadowState());
            // The ambient shadow weakens as others are cast: after two of them it starts from 3 /
            // (2 + 1) = 1 instead of 3.
            if (drawnCount > 0) {
                strength = 3.0f / F32(drawnCount + 1);
            }
        } else {
            const Point3F toShape = renderPosition() - light->position;
            // A shape practically on top of the light has no meaningful direction away from it, so
            // the light is skipped.
            if (toShape.length() < 0.0001f) {
                continue;
            }
            direction = shapeBaseShadowNormalised(toShape);
            // Point and spot lights replace the base strength of 3 with the attenuation that their
            // lighting model gives at the shape's position.
            strength =
                kvLightingModel::findByName(light->kvLightingModelName)->attenuationAt(
                    *light, renderPosition());
        }
        // The brightest channel scales the strength; a light coloured by its emitter uses a fixed
        // 0.5 instead of its colour.
        strength *= light->colourFromEmitter
                        ? 0.5f
                        : std::max(light->color.red, std::max(light->color.green, light->color.blue));
        // With a base of 3, a brightest channel of 0.2 gives 0.6 and then 0.9. A channel of 0.02
        // gives 0.09, which falls under the cut-off below, and anything above 1 is capped.
        strength = std::min(1.5f * strength, 1.0f);
        if (strength <= 0.1f) {
            continue;
        }

        // The shadow is asked for only after the strength test, so faint lights never reach
        // shadowFor.
        ShapeShadow& shadow = lighting.shadowFor(light);
        shadow.strength = strength;
        ++drawnCount;
        castShadow(shadow, direction, distance, fade);
        // Placed after the cast, so lights skipped above do not use up the single shadow.
        if (!multiple) {
            break;
        }
    }
}

// Fills in the shadow's settings for this frame, lets prepare decide whether there is anything to
// draw, and refreshes the mask before drawing if needed. The direction is passed by value, so
// overriding it here does not affect the caller.
void ShapeBase::castShadow(ShapeShadow& shadow, Point3F direction, F32 distance, F32 fade) {
    const TSShape* shape = mShapeInstance->getShape();
    // A blob level above the detail setting selects the simpler shadow, which also makes
    // shadowOrigin use half the centre.
    const bool beyondLevel = mShapeData->shadowBlobLevel > gShadowDetail.shadowLevel;
    // The shadow reaches ten shape radii; the shape's scale is passed to prepare separately.
    const F32 length = shape->radius * 10.0f;
    const Point3F origin = shadowOrigin(*this, beyondLevel);
    const Point3F& scale = getScale();

    LightingProperties& lighting = lightingProperties();
    shadow.beyondLevel = beyondLevel;
    shadow.movementFrozen = lighting.disableDynamicShadowMove;
    shadow.animationFrozen = lighting.disableDynamicShadowAnimate;
    const Point3F half = getObjBox().extents() * 0.5f;
    // Half the diagonal of the scaled object box: half extents of 1, 2 and 2 at unit scale give a
    // radius of 3.
    shadow.radius = Point3F(half.x * scale.x, half.y * scale.y, half.z * scale.z).length();
    // This switch makes shadows fall straight down, whichever light was chosen; the strength
    // worked out from that light stays.
    if (TSShapeInstance::smShadowDown) {
        direction = Point3F(0.0f, 0.0f, -1.0f);
    }
    const F32 projected = ViewGL::getPixelScale() * ViewGL::projectedSize(distance, shape->radius) *
                          TSShapeInstance::smDetailAdjust;
    // If prepare declines, neither the mask nor the shadow is touched. If it accepts without
    // renderedThisFrame being set, draw runs with no new rendering into the mask.
    if (shadow.prepare(origin, direction, length, scale, distance, fade, projected,
                       shape->smallestVisibleSize, getAccumulatedTimeMs())) {
        if (shadow.renderedThisFrame) {
            renderIntoShadowMask(shadow, projected);
        }
        shadow.draw(TSRenderState::objectAlpha);
    }
}

// Draws everything that belongs to the silhouette into one mask: the shape, its mounted images,
// its riders and any further parts. All of it must come between clearMask and uploadMask to be
// part of the uploaded picture.
void ShapeBase::renderIntoShadowMask(ShapeShadow& shadow, F32 projectedSize) {
    shadow.clearMask();
    const Point3F& scale = getScale();
    shadow.renderShapeIntoMask(mShapeInstance, getRenderTransform(), scale, projectedSize);
    // Mounted images are drawn at unit scale with their own render transform, not with the shape's
    // scale.
    const Point3F unit(1.0f, 1.0f, 1.0f);
    for (U32 slot = 0; slot < MaxMountedImages; ++slot) {
        MountedImage& image = mMountedImages[slot];
        if (image.dataBlock && image.shapeInstance) {
            Matrix44F transform;
            getRenderImageTransform(slot, &transform);
            shadow.renderShapeIntoMask(image.shapeInstance, transform, unit, projectedSize);
        }
    }
    // Riders draw no shadow of their own.
    for (ShapeBase* rider = mMount.list; rider; rider = rider->mMount.link) {
        if (rider->mShapeInstance) {
            shadow.renderShapeIntoMask(rider->mShapeInstance, rider->getRenderTransform(),
                                       rider->getScale(), projectedSize);
        }
    }
    renderPartsIntoShadowMask(shadow, projectedSize);
    shadow.uploadMask();
}
