// Container queries: objects in a box or of a type, ray casts through the bins under a
// segment and against every box, and polygon gathering.
#include "sim/container.h"

#include "collision/abstractPolyList.h"
#include "math/mFinite.h"
#include "sim/sceneObject.h"

#include <cmath>

namespace {
// Stamps the objects a query has visited; shared by both containers.
U32 gQuerySequence = 0;

U32 nextQuerySequence() {
    // A new number makes the earlier stamps stale at once, so no pass over the objects has to
    // clear them.
    return ++gQuerySequence;
}

bool isCandidate(const SceneObject* object, U32 mask) {
    // One shared type bit is enough, and a mask of 0 matches nothing. An object under
    // suspendCollision fails here whatever its type.
    return (object->getTypeMask() & mask) != 0 && object->collisionOffCount() == 0;
}

// The segment in an object's space, divided by its scale.
void toObjectSpace(const SceneObject* object, const Point3F& start, const Point3F& end,
                   Point3F& objectStart, Point3F& objectEnd) {
    const Matrix44F& worldToObj = object->getWorldTransform();
    const Point3F& scale = object->getScale();
    worldToObj.transformPointTo(start, objectStart);
    worldToObj.transformPointTo(end, objectEnd);
    // Both ends go through the same affine map, so a hit at fraction t here lies at the same t on
    // the world segment; cast relies on that.
    objectStart = {objectStart.x / scale.x, objectStart.y / scale.y, objectStart.z / scale.z};
    objectEnd = {objectEnd.x / scale.x, objectEnd.y / scale.y, objectEnd.z / scale.z};
}
} // namespace

// The state of one ray cast: the segment, the mask, the best hit so far.
struct ContainerRayWalk {
    // rayCast fills the fields by position, so the first five must keep their order.
    Point3F start;
    Point3F end;
    U32 mask;
    RayHitInfo* info;
    U32 sequence;
    // t is a fraction of the segment, so 2 lies past its end and means no hit yet.
    F32 best = 2.0f;

    // Tests an object once per cast; boxes are checked first where the walk asks it.
    void test(SceneObject* object, bool checkBox, bool pickRequest) {
        if (object->mContainerSequenceKey == sequence) {
            return;
        }
        // Stamped before the other checks, so an object filed in many bins is turned down once and
        // then skipped at the first test.
        object->mContainerSequenceKey = sequence;
        if (!isCandidate(object, mask)) {
            return;
        }
        if (checkBox && !object->getWorldBox().collideLine(start, end)) {
            return;
        }
        cast(object, pickRequest);
    }

    void cast(SceneObject* object, bool pickRequest) {
        Point3F objectStart;
        Point3F objectEnd;
        toObjectSpace(object, start, end, objectStart, objectEnd);
        RayHitInfo local;
        local.clearForCast();
        local.pickRequest = pickRequest;
        if (object->testRay(objectStart, objectEnd, &local) && local.t < best) {
            *info = local;
            // testRay worked in object space, so the world point is computed from t.
            info->point = start + (end - start) * local.t;
            best = local.t;
        }
    }

    void testBin(Container::BinNode& sentinel, bool pickRequest) {
        for (Container::BinNode* node = sentinel.next; node; node = node->next) {
            test(node->object, true, pickRequest);
        }
    }

    // The bins of column x from y first to y last.
    void testColumn(Container& container, U32 x, U32 yFirst, U32 yLast, bool pickRequest) {
        for (U32 y = yFirst; y <= yLast; ++y) {
            testBin(container.binAt(x, y), pickRequest);
        }
    }

    void walkBins(Container& container);
    // Column by column along x, each with the y range the segment crosses within it.
    void walkSlabs(Container& container, const Point3F& p0, const Point3F& p1);
};

void ContainerRayWalk::walkBins(Container& container) {
    // The walk goes from low x to high x, but objects are still tested against start and end, so t
    // counts from start whichever way the segment runs.
    const Point3F& p0 = start.x <= end.x ? start : end;
    const Point3F& p1 = start.x <= end.x ? end : start;
    U32 xFirst, xLast, yFirst, yLast;
    Container::binRangeOf(p0.x, p1.x, xFirst, xLast);
    Container::binRangeOf(std::fmin(p0.y, p1.y), std::fmax(p0.y, p1.y), yFirst, yLast);
    const F32 dx = p1.x - p0.x;
    const F32 dy = std::fabs(p1.y - p0.y);
    // A segment with equal x at both ends is handled here, so walkSlabs gets x1 above x0 and its
    // slope never divides by zero.
    if (dx < Container::WorldSize && xFirst == xLast) {
        testColumn(container, xFirst, yFirst, yLast, false);
    } else if (dy < Container::WorldSize && yFirst == yLast) {
        for (U32 x = xFirst; x <= xLast; ++x) {
            testBin(container.binAt(x, yFirst), false);
        }
    } else if (dx >= Container::WorldSize) {
        // The segment crosses every column: each bin of its y range once.
        for (U32 x = 0; x < Container::BinsPerAxis; ++x) {
            testColumn(container, x, yFirst, yLast, info->pickRequest);
        }
    } else {
        walkSlabs(container, p0, p1);
    }
}

void ContainerRayWalk::walkSlabs(Container& container, const Point3F& p0, const Point3F& p1) {
    // Slab k covers [8k, 8k + 8); double precision keeps the slab numbers exact wherever a
    // float coordinate lies, so the walk always ends.
    const F64 x0 = p0.x;
    const F64 x1 = p1.x;
    const F64 slope = (F64(p1.y) - F64(p0.y)) / (x1 - x0);
    const F64 firstSlab = std::floor(x0 / Container::BinSize);
    const F64 lastSlab = std::floor(x1 / Container::BinSize);
    for (F64 slab = firstSlab; slab <= lastSlab; slab += 1.0) {
        // From (4, 0) to (20, 8) the slope is 0.5 and the slabs hold x 4 to 8, 8 to 16 and 16 to
        // 20, with y 0 to 2, 2 to 6 and 6 to 8.
        const F64 slabStart = std::fmax(x0, slab * Container::BinSize);
        const F64 slabEnd = std::fmin(x1, (slab + 1.0) * Container::BinSize);
        const F32 yA = F32(p0.y + (slabStart - x0) * slope);
        const F32 yB = F32(p0.y + (slabEnd - x0) * slope);
        // Slab -1 gives column 127, the same bin wrapCoordinate leads to for x = -5. From x = 4 to
        // 1026 there are 129 slabs, so column 0 comes up twice; the stamp keeps its objects from
        // being tested again.
        const U32 column = U32(S64(slab) & (Container::BinsPerAxis - 1));
        U32 yFirst, yLast;
        Container::binRangeOf(std::fmin(yA, yB), std::fmax(yA, yB), yFirst, yLast);
        testColumn(container, column, yFirst, yLast, info->pickRequest);
    }
}

void Container::visitBin(BinNode& sentinel, const Box3F& box, U32 mask, ObjectCallback callback,
                         void* user) {
    for (BinNode* node = sentinel.next; node;) {
        // The callback may move the object and so refile this node.
        BinNode* next = node->next;
        SceneObject* object = node->object;
        // The stamp is compared with the live counter, so a query begun inside the callback would
        // change it and make objects already visited look new.
        if (object->mContainerSequenceKey != gQuerySequence) {
            // Set before the callback, so an object refiled into a bin still ahead is not reported
            // twice.
            object->mContainerSequenceKey = gQuerySequence;
            if (isCandidate(object, mask) && object->getWorldBox().overlapsBox(box)) {
                callback(object, user);
            }
        }
        node = next;
    }
}

void Container::visitObjectsInBox(const Box3F& box, U32 mask, ObjectCallback callback, void* user) {
    const BinRange range = rangeOfBox(box);
    nextQuerySequence();
    for (U32 y = range.yFirst; y <= range.yLast; ++y) {
        for (U32 x = range.xFirst; x <= range.xLast; ++x) {
            visitBin(binAt(x, y), box, mask, callback, user);
        }
    }
    // Objects on this list are in no bin, so the loops above cannot reach them.
    visitBin(mOverflow, box, mask, callback, user);
}

void Container::visitObjectsOfType(U32 mask, ObjectCallback callback, void* user) {
    for (Link* link = mStart.next; link != &mEnd;) {
        // Read before the callback, which may unlink this object: unlink points its next at
        // itself, and the loop would never end. The next object must stay linked.
        Link* next = link->next;
        SceneObject* object = static_cast<SceneObject*>(link);
        if (isCandidate(object, mask)) {
            callback(object, user);
        }
        link = next;
    }
}

bool Container::rayCast(const Point3F& start, const Point3F& end, U32 mask, RayHitInfo* info) {
    // info is left as it was, here and whenever nothing is hit.
    if (!isFinite(start) || !isFinite(end)) {
        return false;
    }
    ContainerRayWalk walk{start, end, mask, info, nextQuerySequence()};
    // These objects cover the whole grid on x and y, so they skip the box check. They go first and
    // so win a tie in t against an object in a bin.
    for (BinNode* node = mOverflow.next; node; node = node->next) {
        walk.test(node->object, false, false);
    }
    walk.walkBins(*this);
    return walk.best != 2.0f;
}

bool Container::castRayBoxes(const Point3F& start, const Point3F& end, U32 mask, RayHitInfo* info) {
    F32 best = 2.0f;
    // The list holds each object once, so this cast needs no stamps and leaves the query counter
    // alone.
    for (Link* link = mStart.next; link != &mEnd; link = link->next) {
        SceneObject* object = static_cast<SceneObject*>(link);
        if (!isCandidate(object, mask)) {
            continue;
        }
        Point3F objectStart;
        Point3F objectEnd;
        toObjectSpace(object, start, end, objectStart, objectEnd);
        RayHitInfo local;
        local.clearForCast();
        if (object->testRayBox(objectStart, objectEnd, &local) && local.t < best) {
            *info = local;
            info->point = start + (end - start) * local.t;
            best = local.t;
        }
    }
    return best != 2.0f;
}

namespace {
// Packs the arguments of emitPolygons behind the callback's user pointer; list and box are
// borrowed and must outlive the visit.
struct PolygonGathering {
    AbstractPolyList* list;
    const Box3F* box;
    Point3F sphereCenter;
    F32 sphereRadius;
};

void emitObjectPolygons(SceneObject* object, void* user) {
    PolygonGathering* gathering = static_cast<PolygonGathering*>(user);
    object->emitPolygons(gathering->list, *gathering->box, gathering->sphereCenter,
                         gathering->sphereRadius);
}
} // namespace

bool Container::gatherPolygons(const Box3F& box, U32 mask, AbstractPolyList* list,
                               ObjectCallback callback, void* user) {
    if (callback) {
        visitObjectsInBox(box, mask, callback, user);
    } else {
        PolygonGathering gathering{list, &box, box.center(), 0.0f};
        // The distance from centre to corner: a box from (0, 0, 0) to (2, 4, 4) has centre (1, 2,
        // 2) and radius 3.
        gathering.sphereRadius = (box.max - gathering.sphereCenter).length();
        visitObjectsInBox(box, mask, emitObjectPolygons, &gathering);
    }
    // Polygons in the list before the call count too, and list is read even when a callback is
    // given.
    return !list->holdsNoPolygons();
}
