// Static light maps of placed interiors: the surface grids, their shadow rays and the pass
// that spreads the surfaces over the lighting steps.
#include "interior/interiorStaticLighting.h"

#include "dgl/gBitmap.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "lighting/interiorLightZones.h"
#include "lighting/kvLightingModel.h"
#include "lighting/sceneLighting.h"
#include "platform/platformTime.h"
#include "sceneGraph/lightManager.h"
#include "sim/rayHitInfo.h"

#include <algorithm>
#include <cmath>

namespace {

// Computes the light that static lights give the surfaces of a placed interior and adds it to the
// placement's own light map pictures. A pass takes its lights first; each step then hands a share
// of the surfaces to lightSurface, which lays a grid of world-space texels, runs the lights over
// it and writes the sum once at the end. Shadow rays start in world space and are carried into the
// space of the object they are tested against. All addLight calls belong before the first step,
// because a surface is lit once, with the lights taken by then.
bool anyChannelAbove(const ColorF& c, F32 level) {
    return c.red > level || c.green > level || c.blue > level;
}

} // namespace

// Points are multiplied by the scale but the normal is divided by it, or an uneven scale would
// tilt the normal off the surface. With scale (2, 1, 1), normal (0.6, 0.8, 0) becomes (0.3, 0.8,
// 0), still at right angles to the edge (0.8, -0.6, 0) stretched to (1.6, -0.6, 0). No scale
// component may be zero.
Plane3F interiorPlaneToWorld(const SceneObject& object, const Plane3F& plane) {
    const Point3F& scale = object.getScale();
    const Point3F n = plane.normal();
    // For a unit normal this is the plane's point nearest the origin, where n dot p + d is 0.
    const Point3F onPlane = n * -plane.d;
    Point3F worldPoint;
    object.getTransform().transformPointTo(
        Point3F(onPlane.x * scale.x, onPlane.y * scale.y, onPlane.z * scale.z), worldPoint);
    Point3F worldNormal;
    object.getTransform().rotateVectorTo(Point3F(n.x / scale.x, n.y / scale.y, n.z / scale.z),
                                         worldNormal);
    worldNormal.normalizeIfLong();
    Plane3F out;
    out.setFromPointNormal(worldPoint, worldNormal);
    return out;
}

Point3F interiorPointToWorld(const SceneObject& object, const Point3F& p) {
    const Point3F& scale = object.getScale();
    Point3F out;
    object.getTransform().transformPointTo(Point3F(p.x * scale.x, p.y * scale.y, p.z * scale.z),
                                           out);
    return out;
}

// Undoes interiorPointToWorld in reverse order: the transform first, then the division by the
// scale.
Point3F worldPointToInterior(const SceneObject& object, const Point3F& p) {
    const Point3F& scale = object.getScale();
    Point3F out;
    object.getWorldTransform().transformPointTo(p, out);
    return Point3F(out.x / scale.x, out.y / scale.y, out.z / scale.z);
}

GBitmap* litLightMapPicture(InteriorInstance* instance, Interior& level, U32 mapIndex) {
    // A missing instance gives -1, which the test below refuses together with set 0, so the casts
    // to U32 only see positive handles.
    const S32 handle = instance ? instance->instanceLightMapHandle() : -1;
    // Set 0 holds the interior's own maps, which lighting never writes.
    if (level.lightMapHandle == Interior::NoLightMapHandle || handle <= 0 ||
        U32(handle) >= InteriorLMManager::instanceCount(level.lightMapHandle) ||
        mapIndex >= InteriorLMManager::lightMapCount(level.lightMapHandle)) {
        return nullptr;
    }
    TextureEntry* entry =
        InteriorLMManager::lightMapTexture(level.lightMapHandle, handle, mapIndex).getEntry();
    return entry ? entry->bitmaps[0] : nullptr;
}

// ---- kvPlanarLightMap -----------------------------------------------------------------------

kvPlanarLightMap::kvPlanarLightMap(InteriorInstance* placed, Interior& level, U32 surface)
    : kvLightMap(0, 0), surfaceIndex(surface), instance(placed), interior(level) {
    // The early returns from here on leave mValid false, which turns processLight and
    // writeToLightMaps into no-ops.
    owner = placed;
    if (!placed || surface >= level.surfaces.size() || surface >= level.lightMapTexGens.size() ||
        surface >= level.normalLightMapIndex.size()) {
        return;
    }
    const Interior::Surface& record = level.surfaces[surface];
    const Plane3F objectPlane = level.getPlane(record.planeRef);
    worldPlane = interiorPlaneToWorld(*placed, objectPlane);
    normal = worldPlane.normal();

    const U32 border = level.lightMapBorderSize;
    // The grid holds texel corners, one more per axis than there are texels: a size of 16 with a
    // border of 2 gives 20 texels and 21 corners.
    width = record.lightMapSizeX + 2 * border + 1;
    height = record.lightMapSizeY + 2 * border + 1;
    // Subtracted as signed numbers, so an offset smaller than the border goes negative instead of
    // wrapping.
    mPictureX = S32(record.lightMapOffsetX) - S32(border);
    mPictureY = S32(record.lightMapOffsetY) - S32(border);
    GBitmap* picture = litLightMapPicture(placed, level, level.normalLightMapIndex[surface]);
    const U32 pictureWidth = picture ? picture->width : 0;
    const Interior::TexGenPlanes& planes = level.lightMapTexGens[surface];
    Point3F point;
    if (!lightMapGridPlacement(planes.planeX, planes.planeY, objectPlane, pictureWidth, mPictureX,
                               mPictureY, placed->getTransform(), placed->getScale(), point, stepS,
                               stepT)) {
        return;
    }
    // Moves the grid back by half a step on both axes, from the placed point to the texel's
    // corner.
    origin = point - stepS * 0.5f - stepT * 0.5f;
    texels.assign(size_t(width) * height, ColorF(0.0f, 0.0f, 0.0f, 0.0f));
    mStep = lightingQualityStep();

    U32 outline[Interior::MaxSurfaceWinding];
    U32 count = 0;
    level.surfaceOutline(surface, outline, count);
    mOutline.clear();
    for (U32 i = 0; i < count; ++i) {
        mOutline.pushBack(outline[i]);
    }
    // Fewer than three points enclose no area, and buildTexels reads corners[0] without a check.
    if (mOutline.size() < 3) {
        return;
    }
    buildTexels();
    mValid = true;
}

// Sorts the sampled grid points into innerTexels, on or within the outline, and borderTexels,
// outside it. Both get lit, but selfShadowed treats them differently.
void kvPlanarLightMap::buildTexels() {
    Vector<Point3F> corners;
    for (U32 index : mOutline) {
        corners.pushBack(interiorPointToWorld(*instance, interior.points[index].point));
    }
    surfaceBox = Box3F(corners[0], corners[0]);
    for (const Point3F& p : corners) {
        surfaceBox.growToIncludePoint(p);
    }
    // The sign of the edge products for a point inside, whichever way the outline turns.
    Point3F turn;
    // The summed cross products of successive corners point along or against the normal depending
    // on the outline's turn. For the unit square (0,0), (1,0), (1,1), (0,1) with normal +z the sum
    // is 2 in z, so inside becomes -1.
    for (size_t i = 0; i < corners.size(); ++i) {
        Point3F cross;
        mCrossProduct(corners[i], corners[(i + 1) % corners.size()], cross);
        turn.addInPlace(cross);
    }
    const F32 inside = mDot(turn, normal) <= 0.0f ? 1.0f : -1.0f;
    // Only every mStep-th corner is sampled; copyQualityBlocks fills in the rest before the map is
    // written.
    for (U32 t = 0; t < height; t += mStep) {
        for (U32 s = 0; s < width; s += mStep) {
            Texel texel;
            texel.s = s;
            texel.t = t;
            texel.position = pointAt(s, t);
            bool isInner = true;
            for (size_t i = 0; i < corners.size() && isInner; ++i) {
                const Point3F& a = corners[i];
                const Point3F& b = corners[(i + 1) % corners.size()];
                Point3F cross;
                mCrossProduct(texel.position - a, b - a, cross);
                // In the unit square above, the point (0.5, 0.5) against the first edge gives
                // -0.5, times -1 is 0.5, so it is inner. A point exactly on an edge gives 0 and
                // counts as inner too.
                isInner = mDot(normal, cross) * inside >= 0.0f;
            }
            (isInner ? innerTexels : borderTexels).pushBack(texel);
        }
    }
}

// The zone lookup runs only for a light that restricts its diffuse or ambient part; otherwise
// inZone stays false and lightZoneShares decides from the light alone.
void kvPlanarLightMap::zoneShares(const LightDescription& light, bool& diffuse,
                                  bool& ambient) const {
    bool inZone = false;
    if (light.kvDiffuseRestrictZone || light.kvAmbientRestrictZone) {
        const auto isLightZone = [&](S32 zone) {
            return zone == light.zone[0] || zone == light.zone[1];
        };
        // One zone reference of the whole placement in a zone of the light is enough for all its
        // surfaces; the surface's own zone is looked up only when this finds none.
        for (U32 i = 0; i < instance->zoneRefCount() && !inZone; ++i) {
            const S32 zone = instance->zoneOfRef(i);
            inZone = zone > 0 && isLightZone(zone);
        }
        if (!inZone) {
            InteriorSurfaceZones zones;
            zones.zones = interior.surfaceZones.data();
            // A zone range start of -1 means the placement has no zones of its own, so the surface
            // table is passed as empty.
            zones.count = instance->zoneRangeStart() == -1 ? 0 : interior.surfaceZones.size();
            zones.zoneBase = instance->zoneRangeStart();
            zones.outsideZone = instance->zoneOfRef(0);
            inZone = isLightZone(surfaceZone(zones, surfaceIndex));
        }
    }
    lightZoneShares(light, inZone, diffuse, ambient);
}

// Compares point indices, not positions, so two points at the same place under different indices
// do not count as shared.
U32 kvPlanarLightMap::sharedPoints(U32 otherSurface) const {
    U32 outline[Interior::MaxSurfaceWinding];
    U32 count = 0;
    interior.surfaceOutline(otherSurface, outline, count);
    U32 shared = 0;
    for (U32 i = 0; i < count; ++i) {
        if (std::find(mOutline.begin(), mOutline.end(), outline[i]) != mOutline.end()) {
            ++shared;
        }
    }
    return shared;
}

// Tells a real blocker from geometry that merely touches this surface. Two or more shared points
// mean a common edge, which never shadows; none means a plain blocker; exactly one is a corner
// neighbour, judged by the recorded list.
bool kvPlanarLightMap::selfShadowed(const Point3F& from, const Point3F& to, bool inner) {
    RayHitInfo hit;
    hit.clearForCast();
    if (!interior.rayCast(worldPointToInterior(*instance, from),
                          worldPointToInterior(*instance, to), &hit)) {
        return false;
    }
    if (hit.surfaceIndex < 0 || U32(hit.surfaceIndex) == surfaceIndex ||
        U32(hit.surfaceIndex) >= interior.surfaces.size()) {
        // A hit that names no surface, or this one, does not shadow; an index past the surface
        // table does.
        return hit.surfaceIndex >= 0 && U32(hit.surfaceIndex) != surfaceIndex;
    }
    const U32 other = U32(hit.surfaceIndex);
    const U32 shared = sharedPoints(other);
    if (shared > 1) {
        return false; // an adjacent surface
    }
    if (shared == 0) {
        return true;
    }
    // A surface meeting this one at a corner: it shadows inner texels, and border texels
    // only where it already shadowed an inner one.
    const bool recorded = std::find(mRecordedNeighbours.begin(), mRecordedNeighbours.end(),
                                    other) != mRecordedNeighbours.end();
    // Inner texels fill the list that border texels consult, so they have to be tested first. The
    // list is kept from light to light.
    if (inner) {
        if (!recorded) {
            mRecordedNeighbours.pushBack(other);
        }
        return true;
    }
    return recorded;
}

bool kvPlanarLightMap::shadowed(const Point3F& from, const Point3F& to, bool inner) {
    for (SceneObject* occluder : occluders) {
        // The placement's own interior is left to selfShadowed, since a plain ray test would let
        // neighbouring surfaces darken this one along their common edges.
        if (occluder == instance) {
            continue;
        }
        ++SceneLighting::smStatistics.interiorOccluderCount;
        RayHitInfo hit;
        hit.clearForCast();
        if (occluder->testRay(worldPointToInterior(*occluder, from),
                              worldPointToInterior(*occluder, to), &hit)) {
            return true;
        }
    }
    if (selfShadow) {
        ++SceneLighting::smStatistics.interiorOccluderCount;
        return selfShadowed(from, to, inner);
    }
    return false;
}

// Adds one light's share to texels, so the calls for several lights sum up. Nothing reaches a
// picture until writeToLightMaps.
void kvPlanarLightMap::processLight(LightDescription* light) {
    if (!mValid || !light) {
        return;
    }
    bool diffuse = false;
    bool ambient = false;
    zoneShares(*light, diffuse, ambient);
    if (!diffuse && !ambient) {
        return;
    }
    const U32 started = getRealMilliseconds();
    kvLightingModel* model = kvLightingModel::findByName(light->kvLightingModelName);
    // The model holds the light until resetLight, so each way out below this line has to call it.
    model->setLight(light);
    if (!model->canLightBox(surfaceBox)) {
        model->resetLight();
        return;
    }
    ++SceneLighting::smStatistics.interiorSurfaceIlluminatedCount;
    model->prepareStaticLighting();
    occluders.clear();
    const bool shadows = light->kvCastsShadows && lightingShadowsAllowed();
    if (shadows) {
        Box3F reach = surfaceBox;
        reach.growToIncludePoint(light->position);
        for (const SimObjectPtr<SceneObject>& caster : staticShadowCasters()) {
            SceneObject* object = caster.getObject();
            if (object && object->getWorldBox().overlapsBox(reach)) {
                occluders.pushBack(object);
            }
        }
    }
    const bool sun = light->type == LightDescription::Vector;
    // Inner texels go first because their shadow hits decide which corner neighbours may shadow
    // the border texels.
    for (U32 list = 0; list < 2; ++list) {
        const bool inner = list == 0;
        for (const Texel& texel : inner ? innerTexels : borderTexels) {
            ColorF colour;
            ColorF ambientShare;
            Point3F toLight;
            model->lightingAtPoint(texel.position, normal, colour, ambientShare, toLight);
            ++SceneLighting::smStatistics.interiorLexelCount;
            const U32 s = U32(std::lround(texel.s));
            const U32 t = U32(std::lround(texel.t));
            ColorF& out = texels[t * width + s];
            // Diffuse light too faint to see is dropped before the shadow rays, the costly part,
            // are cast.
            if (diffuse && anyChannelAbove(colour, VisibleLightLevel)) {
                // A sun has no place to cast from, so its ray starts 100 units back against its
                // direction: for direction (0, 0, -1) and a texel at z 5, from z 105.
                const Point3F from =
                    sun ? texel.position - light->direction * 100.0f : light->position;
                if (!shadows || !shadowed(from, texel.position, inner)) {
                    out.red += colour.red;
                    out.green += colour.green;
                    out.blue += colour.blue;
                    out.alpha += colour.alpha;
                    lit = true;
                }
            }
            // Ambient light is added without a shadow test, so a blocked texel still receives it.
            if (ambient && anyChannelAbove(ambientShare, 0.0f)) {
                out.red += ambientShare.red;
                out.green += ambientShare.green;
                out.blue += ambientShare.blue;
                out.alpha += ambientShare.alpha;
                lit = true;
            }
        }
    }
    model->resetLight();
    SceneLighting::smStatistics.interiorLexelTime += F32(getRealMilliseconds() - started);
}

// Adds to what the pictures already hold, so a second call would brighten them twice.
void kvPlanarLightMap::writeToLightMaps() {
    if (!mValid || !lit) {
        return;
    }
    // Has to come before the pictures are touched, as the corners skipped by mStep are still
    // black.
    copyQualityBlocks(texels.data(), width, height, mStep);
    const U32 normalMap = interior.normalLightMapIndex[surfaceIndex];
    if (GBitmap* picture = litLightMapPicture(instance, interior, normalMap)) {
        addCornerGridToPicture(texels.data(), width, height, *picture, mPictureX, mPictureY);
    }
    // When both indices name the same map, adding again would double the light in it.
    if (surfaceIndex < interior.alarmLightMapIndex.size() &&
        interior.alarmLightMapIndex[surfaceIndex] != normalMap) {
        if (GBitmap* alarm =
                litLightMapPicture(instance, interior, interior.alarmLightMapIndex[surfaceIndex])) {
            addCornerGridToPicture(texels.data(), width, height, *alarm, mPictureX, mPictureY);
        }
    }
}

// ---- InteriorLightPass ----------------------------------------------------------------------

void InteriorLightPass::addLight(LightDescription* light) {
    if (!light || !mInstance) {
        return;
    }
    // The model is borrowed only for this reach test and released before the result is used.
    kvLightingModel* model = kvLightingModel::findByName(light->kvLightingModelName);
    model->setLight(light);
    const bool reaches = model->canLightBox(mInstance->getWorldBox());
    model->resetLight();
    if (!reaches) {
        return;
    }
    mLights.pushBack(light);
    if (mLights.size() == 1) {
        ++SceneLighting::smStatistics.interiorObjectIncludedCount;
        mSurfaces.clear();
        for (U32 level = 0; level < mInstance->detailCount(); ++level) {
            const Interior& interior = *mInstance->detailInterior(level);
            for (U32 i = 0; i < interior.surfaces.size(); ++i) {
                SurfaceRecord record;
                record.level = level;
                record.surface = i;
                record.hasAlarmMap =
                    i < interior.alarmLightMapIndex.size() &&
                    i < interior.normalLightMapIndex.size() &&
                    interior.alarmLightMapIndex[i] != interior.normalLightMapIndex[i];
                mSurfaces.pushBack(record);
            }
        }
        // processLight picks its occluders from this list, so it has to exist before the first
        // step.
        rebuildStaticShadowCasters();
    }
    // Worked out anew with each light and rounded down: 10 surfaces and 3 lights give 3 per step,
    // so the steps light 3, 3 and, with the remainder, 4. With fewer surfaces than lights it is 0
    // and the last step lights them all.
    mSurfacesPerStep = U32(mSurfaces.size()) / mLights.size();
}

// The light only tells whether this is the last step; each surface in the share is lit by all
// taken lights. mNext carries the position from one step to the next.
void InteriorLightPass::step(LightDescription* light) {
    if (mLights.empty()) {
        return;
    }
    ++SceneLighting::smStatistics.interiorObjectIlluminationCount;
    const bool last = light == mLights.last();
    const U32 end = last ? U32(mSurfaces.size())
                         : std::min<U32>(U32(mSurfaces.size()), mNext + mSurfacesPerStep);
    for (; mNext < end; ++mNext) {
        lightSurface(mSurfaces[mNext].level, mSurfaces[mNext].surface);
    }
}

void InteriorLightPass::lightSurface(U32 level, U32 surfaceIndex) {
    Interior* interior = mInstance ? mInstance->detailInterior(level) : nullptr;
    if (!interior) {
        return;
    }
    kvPlanarLightMap map(mInstance, *interior, surfaceIndex);
    if (!map.valid()) {
        return;
    }
    ++SceneLighting::smStatistics.interiorSurfaceIncludedCount;
    for (LightDescription* light : mLights) {
        ++SceneLighting::smStatistics.interiorSurfaceIlluminationCount;
        // A light with a position on or behind the surface's plane can give no diffuse light, so
        // it is skipped unless it has local ambient light to add. Suns are not judged by position.
        if (light->type != LightDescription::Vector &&
            map.worldPlane.distanceTo(light->position) <= 0.0f &&
            light->kvLocalAmbientAmount <= 0.0f) {
            continue;
        }
        map.processLight(light);
    }
    map.writeToLightMaps();
}
