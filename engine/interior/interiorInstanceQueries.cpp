// The placed interior's answers about space: zones of points and boxes, zones seen from a
// point, how far inside a point is, collision hulls and polygons, rays and the vertex
// lighting under a ray hit. World data is taken into object space (inverse transform, then
// divided by the scale per axis) and handed to detail level 0.
#include "interior/interiorInstance.h"

#include "collision/abstractPolyList.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "interior/interior.h"
#include "interior/interiorConvex.h"
#include "interior/interiorScratch.h"
#include "math/mathBackend.h"
#include "math/mathUtils.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"

#include <algorithm>
#include <cmath>

namespace {

// Distance from an outside portal, in object space units, at which the portal stops counting. It
// applies when the console variable is not set.
constexpr F32 DefaultInsideFalloff = 10.0f;

// Writes only the first three diagonal elements and relies on a new Matrix44F being the identity.
Matrix44F scaleMatrix(const Point3F& scale) {
    Matrix44F m;
    m(0, 0) = scale.x;
    m(1, 1) = scale.y;
    m(2, 2) = scale.z;
    return m;
}

// Divides axis by axis, so each component of the scale must be non-zero.
Point3F divided(const Point3F& p, const Point3F& scale) {
    return {p.x / scale.x, p.y / scale.y, p.z / scale.z};
}

// Whether the querier's working set already holds this instance's convex of that hull.
bool workingSetHasHull(Convex* querier, const SceneObject* owner, S32 hull) {
    // The working list is a ring, so the walk ends when it comes back to the head node. The type
    // is tested before the cast, because other kinds of convex can be in the same list.
    WorkingSetNode& head = querier->workingList();
    for (WorkingSetNode* node = head.workingNext; node != &head; node = node->workingNext) {
        Convex* convex = node->convex;
        if (convex->type() == InteriorConvexType && convex->owner() == owner &&
            static_cast<InteriorConvex*>(convex)->hullIndex == hull) {
            return true;
        }
    }
    return false;
}

} // namespace

// The order matters: the scale lies along the object's own axes, so rotation and position must be
// undone first. For an unrotated instance at (10, 0, 0) with scale 2, the world point (14, 0, 0)
// becomes (4, 0, 0) and then (2, 0, 0).
Point3F InteriorInstance::toObjectSpace(const Point3F& world) const {
    Point3F p;
    mWorldToObj.transformPointTo(world, p);
    return divided(p, mObjScale);
}

// Interior zone 0 is the outside and has no number in the scene range, hence the minus one. With a
// range starting at 5, interior zone 1 is scene zone 5 and zone 3 is 7. The caller must rule out
// zone 0 and a range start of -1.
S32 InteriorInstance::sceneZoneOf(S32 interiorZone) const {
    return zoneRangeStart() + interiorZone - 1;
}

// Answers 0, the outside, when the point is in no inner zone, when there is no detail level and
// when the instance has no zone range.
U32 InteriorInstance::getPointZone(const Point3F& point) const {
    const Interior* level = detailInterior(0);
    const S32 zone = level ? level->zoneOfPoint(toObjectSpace(point)) : -1;
    if (zone <= 0 || zoneRangeStart() == -1) {
        return 0;
    }
    return U32(sceneZoneOf(zone));
}

// Returns whether the object also touches the outside. An instance that manages no zones reports
// none and answers true, so the object still counts as outside.
bool InteriorInstance::getOverlappingZones(SceneObject* object, U32* zones, U32& count) {
    count = 0;
    const Interior* level = detailInterior(0);
    if (!mManageZones || !level || zoneRangeStart() == -1) {
        return true;
    }
    // Builds one matrix from the object's space to the interior's. Read from the right, it applies
    // the object's scale, its transform, this instance's inverse transform and then the inverse of
    // this instance's scale.
    Matrix44F placement = scaleMatrix(divided(Point3F(1.0f, 1.0f, 1.0f), mObjScale));
    placement.postMultiply(mWorldToObj);
    placement.postMultiply(object->getTransform());
    placement.postMultiply(scaleMatrix(object->getScale()));

    // The scratch array has room for each zone of the level, while the caller's array is filled
    // only up to MaxZonesPerObject. That is why the result is gathered here and then cut.
    ScratchArray<U16> found(level->zones.size());
    U32 n = 0;
    const bool outside = level->zonesInBox(object->getObjBox(), placement, found.data(), n);
    const U32 limit = SceneGraph::MaxZonesPerObject;
    if (n > limit) {
        Con::logWarning("Too many zones returned for query on %s.  Returning first %d",
                        mInteriorFile ? mInteriorFile : "", S32(limit));
    }
    count = std::min(n, limit);
    for (U32 i = 0; i < count; ++i) {
        zones[i] = U32(sceneZoneOf(found[i]));
    }
    return outside;
}

// Returns whether the outside can be seen from the point. Without a detail level it answers true
// and leaves the flags alone.
bool InteriorInstance::scopeZonesFromPoint(const Point3F& point, U8* flags) {
    const Interior* level = detailInterior(0);
    if (!level) {
        return true;
    }
    const U32 zones = level->zones.size();
    ScratchArray<U8> seen(zones);
    // Cleared so that zones the search does not mark are copied out as zero.
    seen.clear();
    const Point3F local = toObjectSpace(point);
    // A point in no zone gives -1 and is treated as standing outside, in zone 0.
    const S32 start = std::max(level->zoneOfPoint(local), 0);
    const bool outsideVisible = level->scopeZonesFromPoint(start, local, seen.data());
    if (zoneRangeStart() != -1) {
        // Starts at 1 because the outside is reported through the return value. Both seen and
        // unseen zones are written, so old flags in this instance's range are replaced.
        for (U32 z = 1; z < zones; ++z) {
            flags[sceneZoneOf(S32(z))] = seen[z];
        }
    }
    return outsideVisible;
}

// Gives 1 deep inside and falls towards 0 near portals that lead outside. Zone 0 gives 0, while a
// point in no zone, or a missing level, gives 1. The return value is true in each case.
bool InteriorInstance::getPointInsideScale(const Point3F& point, F32* scale) const {
    const Interior* level = detailInterior(0);
    const S32 zone = level ? level->zoneOfPoint(toObjectSpace(point)) : -1;
    if (zone <= 0) {
        *scale = zone == 0 ? 0.0f : 1.0f;
        return true;
    }
    const F32 falloff =
        Con::getVariableFloat("Interior::insideDistanceFalloff", DefaultInsideFalloff);
    const Point3F local = toObjectSpace(point);
    const Interior::Zone& room = level->zones[zone];
    bool open = false;
    F32 total = 0.0f;
    for (U32 i = 0; i < room.portalCount; ++i) {
        const Interior::Portal& portal = level->portals[level->zonePortals[room.portalStart + i]];
        // A portal between two inner zones does not lead outside, so it takes nothing from the
        // inside value.
        if (portal.frontZone != 0 && portal.backZone != 0) {
            continue;
        }
        open = true;
        for (U32 s = 0; s < portal.spanCount; ++s) {
            const Interior::WindingSpan& span = level->windingSpans[portal.spanStart + s];
            if (span.windingCount == 0) {
                continue;
            }
            Point3F centroid(0.0f, 0.0f, 0.0f);
            for (U32 k = 0; k < span.windingCount; ++k) {
                centroid = centroid + level->points[level->windings[span.windingStart + k]].point;
            }
            centroid = centroid * (1.0f / F32(span.windingCount));
            // Point and centroid are both in object space, so the instance's scale does not
            // stretch the falloff. A falloff of zero or less makes f 1, and the portal then has no
            // effect.
            const F32 f = falloff > 0.0f ? (local - centroid).length() / falloff : 1.0f;
            // Each span adds its nearness, and the sum is taken from 1 at the end. With a falloff
            // of 10, spans at distances 7 and 8 add 0.3 and 0.2, giving an inside value of 0.5.
            // The sum is clamped because several near spans can pass 1.
            total += 1.0f - std::clamp(f, 0.0f, 1.0f);
        }
    }
    *scale = open ? 1.0f - std::clamp(total, 0.0f, 1.0f) : 1.0f;
    return true;
}

// Adds to the querier's working set one convex for each hull that the box meets. Hulls already in
// the set are skipped, so repeated queries over the same place do not pile up duplicates.
void InteriorInstance::buildConvex(const Box3F& box, Convex* querier) {
    Interior* level = detailInterior(0);
    if (!level) {
        return;
    }
    mConvexList.purgeOrphans();
    Box3F local = box;
    MathBackend::transformBox(mWorldToObj, local.min, local.max);
    local.min = divided(local.min, mObjScale);
    local.max = divided(local.max, mObjScale);
    if (!local.overlapsBox(mObjBox)) {
        return;
    }
    const SceneObject* requester = querier->owner();
    // The separate vehicle hulls are used only when the querier's owner is a vehicle and the level
    // has such hulls. Otherwise the ordinary hulls serve.
    const bool vehicle = requester && (requester->getTypeMask() & VehicleObjectType) &&
                         level->hasVehicleCollision();
    const Vector<Interior::ConvexHull>& hulls = vehicle ? level->vehicleHulls : level->convexHulls;
    ScratchArray<U16> found(hulls.size());
    U32 count = 0;
    if (vehicle) {
        level->findVehicleHullsInBox(local, found.data(), count);
    } else {
        level->findHullsInBox(local, found.data(), count);
    }
    for (U32 i = 0; i < count; ++i) {
        // Vehicle hulls get negative ids so that they never match an ordinary hull in the working
        // set test. Vehicle hull 0 becomes -1 and hull 5 becomes -6, while ordinary hulls keep
        // their index.
        const S32 id = vehicle ? -S32(found[i]) - 1 : S32(found[i]);
        if (workingSetHasHull(querier, this, id)) {
            continue;
        }
        const Interior::ConvexHull& hull = hulls[found[i]];
        auto* convex = new InteriorConvex;
        convex->setOwner(this);
        convex->interior = level;
        convex->hullIndex = id;
        convex->bounds = Box3F(Point3F(hull.minX, hull.minY, hull.minZ),
                               Point3F(hull.maxX, hull.maxY, hull.maxZ));
        mConvexList.enlist(convex);
        querier->pairWith(convex);
    }
}

// The list gets the transform and scale before any polygon is gathered, since the level delivers
// its geometry in object space. The box is passed in world space, along with what is needed to
// convert it.
bool InteriorInstance::buildPolyList(AbstractPolyList* list, const Box3F& box) {
    Interior* level = detailInterior(0);
    if (!level) {
        return false;
    }
    list->applyObjectTransform(mObjToWorld, mObjScale);
    list->setCurrentObject(this);
    return level->gatherPolygons(list, box, mWorldToObj, mObjScale);
}

// The end points go to the level as they come, so they must already be in object space. The object
// is set before the test, so callers must judge a hit by the return value.
bool InteriorInstance::castRay(const Point3F& start, const Point3F& end, RayHitInfo* hit) {
    const Interior* level = detailInterior(0);
    if (!level) {
        return false;
    }
    hit->object = this;
    if (!level->rayCast(start, end, hit)) {
        return false;
    }
    // The normal comes back in object space and is mapped as a plane, because under uneven scale a
    // normal does not turn the way a direction does. Only the direction is used, so the plane's
    // distance can be 0.
    Plane3F mapped;
    mMapPlaneByTransform(mObjToWorld, mObjScale, Plane3F(hit->normal.x, hit->normal.y,
                                                         hit->normal.z, 0.0f),
                         mapped);
    hit->normal = mapped.normal();
    return true;
}

void InteriorInstance::collectConvexes(const Box3F& query, Convex* convexList) {
    buildConvex(query, convexList);
}

// The box alone decides which polygons are gathered; the sphere does not narrow them further.
bool InteriorInstance::emitPolygons(AbstractPolyList* list, const Box3F& box,
                                    const Point3F& sphereCenter, F32 sphereRadius) {
    return buildPolyList(list, box);
}

bool InteriorInstance::testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) {
    return castRay(start, end, info);
}

bool InteriorInstance::findOverlappingZones(SceneObject* object, U32* zones, U32& count) {
    return getOverlappingZones(object, zones, count);
}

U32 InteriorInstance::zoneOfPoint(const Point3F& point) {
    return getPointZone(point);
}

bool InteriorInstance::scopeZones(const Point3F& viewPoint, F32 visibleDistance,
                                  U8* zoneStates) {
    return scopeZonesFromPoint(viewPoint, zoneStates);
}
