// The interior proxy of scene lighting: the sun's light with its shadows, and the add-on's
// static lights through InteriorLightPass.
#include "interior/interiorSceneLighting.h"

#include "core/log.h"
#include "dgl/gBitmap.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "lighting/lightingUtilities.h"
#include "sceneGraph/lightManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// An interior surface faces the light when n . direction is at most this.
const F32 SurfaceFacingLimit = -0.01f;

// The same plane seen from its other side. The shadow tree is given surface planes in this form,
// while the facing tests use the plane as it was.
Plane3F negated(const Plane3F& p) {
    return Plane3F(-p.x, -p.y, -p.z, -p.d);
}

// For log messages, which need a string even when there is no instance or file name.
const char* fileNameOf(const InteriorInstance* instance) {
    return instance && instance->interiorFile() ? instance->interiorFile() : "";
}

// The surface's outline in world space; its count (0 when it has none).
U32 worldOutline(const InteriorInstance& instance, const Interior& level, U32 surface,
                 Point3F* out) {
    // The caller's array must hold Interior::MaxSurfaceWinding points, since nothing here limits
    // the count to a smaller one.
    U32 indices[Interior::MaxSurfaceWinding];
    U32 count = 0;
    level.surfaceOutline(surface, indices, count);
    for (U32 i = 0; i < count; ++i) {
        out[i] = interiorPointToWorld(instance, level.points[indices[i]].point);
    }
    return count;
}

// The factor scales only the light's own colour; the ambient part is added whole, so a fully
// shadowed texel still receives it. Red 0.8 at factor 0.5 with ambient 0.2 gives 0.6.
ColorF sunShare(const LightDescription& light, F32 factor) {
    return clampColour(ColorF(light.color.red * factor + light.ambientColor.red,
                              light.color.green * factor + light.ambientColor.green,
                              light.color.blue * factor + light.ambientColor.blue,
                              light.color.alpha * factor + light.ambientColor.alpha));
}

// The surface's light-map rectangle with the level's border: first texel and size.
void surfaceRectangle(const Interior& level, const Interior::Surface& surface, S32& x, S32& y,
                      U32& width, U32& height) {
    // An offset of 10, a size of 16 and a border of 2 give first texel 8 and size 20. The
    // subtraction is signed, so a border wider than the offset gives a negative start instead of
    // wrapping round.
    const U32 border = level.lightMapBorderSize;
    x = S32(surface.lightMapOffsetX) - S32(border);
    y = S32(surface.lightMapOffsetY) - S32(border);
    width = surface.lightMapSizeX + 2 * border;
    height = surface.lightMapSizeY + 2 * border;
}

// Adds the texels into the surface's light map, and into its alarm map when the level has
// alarm lighting and the surface's alarm map is another one.
void addToSurfaceMaps(InteriorInstance* instance, Interior& level, U32 surface,
                      const Vector<ColorF>& texels, S32 x, S32 y, U32 width, U32 height) {
    // The texels are width * height colours, row by row. A map without a picture is passed over.
    const U32 normalMap = level.normalLightMapIndex[surface];
    if (GBitmap* picture = litLightMapPicture(instance, level, normalMap)) {
        addTexelsToPicture(texels.data(), width, height, *picture, x, y);
    }
    // Surfaces may use one map for both states; adding to it again would count the light twice.
    // The size test covers levels whose alarm table is shorter than their surface list.
    if (level.hasAlarmState && surface < level.alarmLightMapIndex.size() &&
        level.alarmLightMapIndex[surface] != normalMap) {
        if (GBitmap* alarm =
                litLightMapPicture(instance, level, level.alarmLightMapIndex[surface])) {
            addTexelsToPicture(texels.data(), width, height, *alarm, x, y);
        }
    }
}

SceneLighting::ObjectProxy* createInteriorProxy(SceneObject* object) {
    return new SceneLighting::InteriorProxy(object);
}

// Each detail level has its own light-map handle, so all of them are visited. An object that is
// not an interior gives a null instance, and the loop ends at once.
void clearLitLightMapsOf(SceneObject* object) {
    InteriorInstance* instance = dynamic_cast<InteriorInstance*>(object);
    for (U32 level = 0; instance && level < instance->detailCount(); ++level) {
        InteriorLMManager::clearLitLightMaps(instance->detailInterior(level)->lightMapHandle,
                                             instance->instanceLightMapHandle());
    }
}

} // namespace

void SceneLighting::InteriorProxy::install() {
    // Scene lighting reaches interiors through these two hooks, so they must be in place before it
    // makes proxies or clears lit maps.
    Environment& environment = SceneLighting::environment();
    environment.createInteriorProxy = createInteriorProxy;
    environment.clearLitLightMaps = clearLitLightMapsOf;
}

// The cast gives the pass a null instance when the object is not an interior. The methods below
// therefore ask instance() again and test it before use.
SceneLighting::InteriorProxy::InteriorProxy(SceneObject* object)
    : ObjectProxy(object), mPass(dynamic_cast<InteriorInstance*>(object)) {}

InteriorInstance* SceneLighting::InteriorProxy::instance() const {
    return dynamic_cast<InteriorInstance*>(getObject());
}

U32 SceneLighting::InteriorProxy::resourceCRC() {
    InteriorInstance* placed = instance();
    return placed ? placed->serverFileCrc() : 0;
}

bool SceneLighting::InteriorProxy::loadResources() {
    InteriorInstance* placed = instance();
    if (!placed) {
        Con::logErrorIn(Con::LogSystem::Render,
                        "InteriorProxy::loadResources failed to get interior");
        return false;
    }
    Interior* level = placed->detailInterior(0);
    if (!level) {
        Con::logErrorIn(Con::LogSystem::Render, "Interior failed to getResource for %s",
                        fileNameOf(placed));
        return false;
    }
    if (!InteriorLMManager::loadBaseLightMaps(level->lightMapHandle,
                                              placed->instanceLightMapHandle())) {
        Con::logErrorIn(Con::LogSystem::Render, "Interior failed to load Base Light maps for %s",
                        fileNameOf(placed));
        return false;
    }
    return true;
}

void SceneLighting::InteriorProxy::init() {
    // Lighting is added on top of what the maps hold, so lit maps left from an earlier run must go
    // first or their light would be counted again.
    clearLitLightMapsOf(getObject());
}

bool SceneLighting::InteriorProxy::inOutsideZone() const {
    InteriorInstance* placed = instance();
    // Zone 0 is the outside. An interior that touches several zones counts as outside as soon as
    // one of them is 0.
    for (U32 i = 0; placed && i < placed->zoneRefCount(); ++i) {
        if (placed->zoneOfRef(i) == 0) {
            return true;
        }
    }
    return false;
}

// Answers whether this light has work to do here and sets up what light() will need: a static
// light is queued in the pass, and a vector light builds the hull that lightWithSun requires.
// Other types are refused.
bool SceneLighting::InteriorProxy::prepareLight(LightDescription* light) {
    InteriorInstance* placed = instance();
    if (!placed || !light || !relightFilterAccepts(placed->getWorldBox(), false)) {
        return false;
    }
    // Static lights are picked out before the type is looked at, in the same order as in light(),
    // so both methods send a light the same way.
    if (isStaticLight(*light)) {
        mPass.addLight(light);
        return true;
    }
    if (light->type != LightDescription::Vector) {
        return false;
    }
    mHull.build(placed->getObjBox(), placed->getTransform(), placed->getScale(), *light);
    return true;
}

void SceneLighting::InteriorProxy::light(LightDescription* light) {
    if (!light || !instance()) {
        return;
    }
    if (isStaticLight(*light)) {
        mPass.step(light);
    } else if (light->type == LightDescription::Vector) {
        // Without a running pass the list is empty, so no other proxy adds occluders; the
        // interior's own surfaces and the static shapes still can.
        SceneLighting* pass = SceneLighting::running();
        lightWithSun(*light, pass ? pass->mCurrentObjects : ::Vector<ObjectProxy*>());
    }
}

void SceneLighting::InteriorProxy::finishLight(bool lastLight) {
    // The hull belongs to one light. Clearing it makes lightWithSun do nothing until prepareLight
    // has built the next one.
    mHull.clear();
    InteriorInstance* placed = instance();
    // Left until the last light, when the light maps have received everything they will get.
    if (lastLight && placed) {
        placed->rebuildVertexColors();
    }
}

void SceneLighting::InteriorProxy::insertOutsideOccluders(ShadowVolumeTree& tree,
                                                          const LightDescription& light) const {
    InteriorInstance* placed = instance();
    if (!placed || placed->detailCount() == 0 || !inOutsideZone()) {
        return;
    }
    // Detail levels run from most to least detailed, so the last one stands in for the whole
    // interior as a shadow caster with the least geometry.
    const Interior& level = *placed->detailInterior(placed->detailCount() - 1);
    Point3F points[Interior::MaxSurfaceWinding];
    for (U32 i = 0; i < level.surfaces.size(); ++i) {
        const Interior::Surface& surface = level.surfaces[i];
        if (!(surface.surfaceFlags & Interior::FlagOutsideVisible)) {
            continue;
        }
        const Plane3F plane = interiorPlaneToWorld(*placed, level.getPlane(surface.planeRef));
        // Only surfaces turned towards the light are inserted. With light straight down, (0, 0,
        // -1), a floor facing up gives -1 and is kept; a vertical wall gives 0, above the -0.01
        // limit, and is skipped.
        if (mDot(plane.normal(), light.direction) > SurfaceFacingLimit) {
            continue;
        }
        const U32 count = worldOutline(*placed, level, i, points);
        insertOccluder(tree, points, count, negated(plane), light);
    }
}

void SceneLighting::InteriorProxy::lightWithSun(const LightDescription& light,
                                                const ::Vector<ObjectProxy*>& current) {
    InteriorInstance* placed = instance();
    // The hull exists only between prepareLight and finishLight for a vector light.
    if (!placed || !mHull.built()) {
        return;
    }
    ShadowVolumeTree tree;
    if (lightingShadowsAllowed()) {
        std::vector<Plane3F> region;
        // The planes bound the space in which something could shade this interior. They narrow the
        // search for stock objects and static shapes.
        mHull.occluderHull(region);
        for (ObjectProxy* proxy : current) {
            // This interior's own surfaces are left out here because lightLevelWithSun inserts
            // those of the level being lit, and shadows within the interior come from them.
            if (proxy == this || !proxy->getObject()) {
                continue;
            }
            if (InteriorProxy* other = dynamic_cast<InteriorProxy*>(proxy)) {
                InteriorInstance* otherPlaced = other->instance();
                // Another interior matters when the two boxes overlap or when the hulls show that
                // it can cast a shadow on this one; the rest are spared the cost of insertion.
                if (otherPlaced && (otherPlaced->getWorldBox().overlapsBox(placed->getWorldBox()) ||
                                    mHull.facesInShadowOf(other->mHull))) {
                    other->insertOutsideOccluders(tree, light);
                }
            } else if (StockOccluderSource* source = dynamic_cast<StockOccluderSource*>(proxy)) {
                source->insertOccludersInRegion(tree, region, light);
            }
        }
        std::vector<SceneObject*> shapes;
        staticShapeShadowCasters(region, shapes);
        for (SceneObject* shape : shapes) {
            insertShapeOccluders(tree, shape, light);
        }
    }
    // Every detail level has light maps of its own and is lit separately, while the occluders from
    // other objects are gathered only once, above.
    for (U32 d = 0; d < placed->detailCount(); ++d) {
        tree.reset();
        lightLevelWithSun(*placed->detailInterior(d), tree, light);
    }
}

void SceneLighting::InteriorProxy::lightLevelWithSun(Interior& level, ShadowVolumeTree& tree,
                                                     const LightDescription& light) {
    InteriorInstance* placed = instance();
    // An interior that touches no outside zone gets no sun, not even the ambient part.
    if (!inOutsideZone()) {
        return;
    }
    // Carries a surface from the first loop to the second. The info pointer comes from the tree,
    // so the tree must not be reset while these records are in use.
    struct LitSurface {
        U32 index;
        Plane3F plane; // world, facing out
        ShadowVolumeTree::SurfaceInfo* info;
    };
    Vector<LitSurface> lit;
    Point3F points[Interior::MaxSurfaceWinding];
    Vector<ColorF> texels;
    // The second bound is needed because addToSurfaceMaps indexes normalLightMapIndex without a
    // test of its own.
    for (U32 i = 0; i < level.surfaces.size() && i < level.normalLightMapIndex.size(); ++i) {
        const Interior::Surface& surface = level.surfaces[i];
        if (!(surface.surfaceFlags & Interior::FlagOutsideVisible)) {
            continue;
        }
        const Plane3F plane = interiorPlaneToWorld(*placed, level.getPlane(surface.planeRef));
        if (mDot(plane.normal(), light.direction) > SurfaceFacingLimit) {
            // Facing away: the sun's ambient light only.
            S32 x, y;
            U32 width, height;
            surfaceRectangle(level, surface, x, y, width, height);
            texels.clear();
            texels.setSize(width * height);
            std::fill(texels.begin(), texels.end(), clampColour(light.ambientColor));
            addToSurfaceMaps(placed, level, i, texels, x, y, width, height);
            continue;
        }
        const U32 count = worldOutline(*placed, level, i, points);
        // Fewer than three corners enclose no area, so there is nothing to light or to cast a
        // shadow.
        if (count < 3) {
            continue;
        }
        // This loop only registers and inserts the surfaces. Lighting waits for the second loop
        // because shadowedVolumes is read there, and a surface late in the list may shade an early
        // one.
        ShadowVolumeTree::SurfaceInfo* info = tree.addSurface(i, negated(plane));
        insertOccluder(tree, points, count, negated(plane), light, info);
        lit.pushBack({i, plane, info});
    }

    const bool shadows = lightingShadowsAllowed();
    const U32 step = lightingQualityStep();
    for (const LitSurface& record : lit) {
        const Interior::Surface& surface = level.surfaces[record.index];
        // The light's direction runs towards the surface, hence the minus sign. For unit vectors
        // this is the cosine of the angle of incidence: 1 for light straight on, 0.5 at 60
        // degrees. The facing test above keeps it at 0.01 or more.
        const F32 intensity = -mDot(light.direction, record.plane.normal());
        S32 x, y;
        U32 width, height;
        surfaceRectangle(level, surface, x, y, width, height);
        if (width == 0 || height == 0 || record.index >= level.lightMapTexGens.size()) {
            continue;
        }
        texels.clear();
        texels.setSize(width * height);
        std::fill(texels.begin(), texels.end(), ColorF(0.0f, 0.0f, 0.0f, 0.0f));
        // No shadow volume touches the surface, so all its texels get the same share and the
        // costly area test per texel is skipped.
        if (record.info->shadowedVolumes.empty()) {
            std::fill(texels.begin(), texels.end(), sunShare(light, intensity));
            addToSurfaceMaps(placed, level, record.index, texels, x, y, width, height);
            continue;
        }
        GBitmap* picture =
            litLightMapPicture(placed, level, level.normalLightMapIndex[record.index]);
        const Interior::TexGenPlanes& planes = level.lightMapTexGens[record.index];
        Point3F first, stepS, stepT;
        // Gives the world position of the first texel's centre and the world steps to the next
        // column and row. Without a usable placement the surface gets no light from this pass.
        if (!lightMapGridPlacement(planes.planeX, planes.planeY, level.getPlane(surface.planeRef),
                                   picture ? picture->width : 0, x, y, placed->getTransform(),
                                   placed->getScale(), first, stepS, stepT)) {
            continue;
        }
        Point3F cross;
        mCrossProduct(stepS, stepT, cross);
        // The length of the cross product is the area of the parallelogram the two steps span,
        // which is one texel's area in the world. It is the divisor below, so a zero area leaves
        // the fraction at 1.
        const F32 area = cross.length();
        const Plane3F& surfacePlane = tree.getPlane(record.info->planeIndex);
        // Only every step-th texel is sampled in each direction. With step 2, a 5 by 5 rectangle
        // takes columns and rows 0, 2 and 4, so 9 samples instead of 25.
        for (U32 t = 0; t < height; t += step) {
            for (U32 s = 0; s < width; s += step) {
                F32 fraction = 1.0f;
                if (shadows && area > 0.0f) {
                    // The texel becomes a four-sided polygon reaching half a step each way from
                    // its centre, its corners listed in order around the edge.
                    const Point3F centre = first + stepS * F32(s) + stepT * F32(t);
                    const Point3F hs = stepS * 0.5f;
                    const Point3F ht = stepT * 0.5f;
                    ShadowVolumeTree::ShadowPoly* quad = tree.newPoly();
                    quad->numPoints = 4;
                    quad->points[0] = centre - hs - ht;
                    quad->points[1] = centre + hs - ht;
                    quad->points[2] = centre + hs + ht;
                    quad->points[3] = centre - hs + ht;
                    quad->plane = surfacePlane;
                    quad->surfaceInfo = record.info;
                    // The lit part of the texel as a share of its whole area: 1 lit unit out of 4
                    // gives 0.25, which makes soft steps along shadow edges. The clamp absorbs
                    // rounding in the clipped areas.
                    fraction =
                        std::clamp(tree.litSurfaceArea(quad, record.info) / area, 0.0f, 1.0f);
                }
                texels[t * width + s] = sunShare(light, intensity * fraction);
            }
        }
        // Spreads each sample over its step by step block. This has to come before the texels are
        // added, since those between the samples are still zero.
        copyQualityBlocks(texels.data(), width, height, step);
        addToSurfaceMaps(placed, level, record.index, texels, x, y, width, height);
    }
}
