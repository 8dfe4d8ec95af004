// The collision-hull queries: hulls whose boxes meet a box (through the 16 x 16 bins, or
// one by one for the vehicle set), the outline of a surface and the polygons of the hulls
// near a box handed to a poly list.
#include "interior/interior.h"

#include "collision/abstractPolyList.h"
#include "core/log.h"
#include "math/mathUtils.h"
#include "platform/scratchBlock.h"

#include <cmath>

namespace {

bool hullTouchesBox(const Interior::ConvexHull& hull, const Box3F& box) {
    return box.max.x >= hull.minX && box.max.y >= hull.minY && box.max.z >= hull.minZ &&
           hull.maxX >= box.min.x && hull.maxY >= box.min.y && hull.maxZ >= box.min.z;
}

// The first and one-past-last bin slots along one axis that [low, high] covers. A bounding
// box of no extent on the axis gives every slot; slots are clamped while still floats, so
// far-away or undefined coordinates convert safely.
void binSlots(F32 low, F32 high, F32 boundsMin, F32 boundsMax, S32& first, S32& last) {
    const F32 extent = boundsMax - boundsMin;
    const F32 slots = F32(Interior::HullBinsPerSide);
    if (!(extent > 0.0f)) {
        first = 0;
        last = S32(Interior::HullBinsPerSide);
        return;
    }
    const F32 scale = 1.0f / (extent * 0.0625f);
    F32 from = std::floor((std::max(low, boundsMin) - boundsMin) * scale);
    F32 to = std::ceil((std::min(high, boundsMax) - boundsMin) * scale);
    from = from >= 0.0f ? std::min(from, slots) : 0.0f;
    to = to <= slots ? std::max(to, 0.0f) : slots;
    first = S32(from);
    last = S32(to);
}

} // namespace

void Interior::advanceHullSearchTag() {
    if (hullSearchTag != 0 && hullSearchTag != 0xFFFF) {
        ++hullSearchTag;
        return;
    }
    for (ConvexHull& hull : convexHulls) {
        hull.searchTag = 0;
    }
    hullSearchTag = 1;
}

bool Interior::findHullsInBox(const Box3F& box, U16* out, U32& count) {
    advanceHullSearchTag();
    S32 i0, i1, j0, j1;
    binSlots(box.min.x, box.max.x, boundingBox.min.x, boundingBox.max.x, i0, i1);
    binSlots(box.min.y, box.max.y, boundingBox.min.y, boundingBox.max.y, j0, j1);
    for (S32 i = i0; i < i1; ++i) {
        for (S32 j = j0; j < j1; ++j) {
            const HullBin& bin = hullBins[i * HullBinsPerSide + j];
            for (U32 k = 0; k < bin.binCount; ++k) {
                const U16 index = hullBinIndices[bin.binStart + k];
                ConvexHull& hull = convexHulls[index];
                // Tagged before the test: a hull that fails is not tested again.
                if (hull.searchTag == hullSearchTag) {
                    continue;
                }
                hull.searchTag = hullSearchTag;
                if (hullTouchesBox(hull, box)) {
                    out[count++] = index;
                }
            }
        }
    }
    return count != 0;
}

bool Interior::findVehicleHullsInBox(const Box3F& box, U16* out, U32& count) const {
    for (U32 i = 0; i < vehicleHulls.size(); ++i) {
        if (hullTouchesBox(vehicleHulls[i], box)) {
            out[count++] = U16(i);
        }
    }
    return count != 0;
}

// A winding in strip order 0, 1, 2, 3, ... goes round as 0, the odd positions up, then the
// even positions down to 2; bit k of fanMask keeps the k-th point of that round.
void Interior::surfaceOutline(U32 surfaceIndex, U32* out, U32& count) const {
    const Surface& surface = surfaces[surfaceIndex];
    const U32 n = surface.windingCount;
    U32 order[MaxSurfaceWinding];
    U32 length = 0;
    if (n > 0) {
        order[length++] = 0;
    }
    for (U32 odd = 1; odd < n; odd += 2) {
        order[length++] = odd;
    }
    for (U32 even = (n - 1) & ~1u; n > 2 && even >= 2; even -= 2) {
        order[length++] = even;
    }
    count = 0;
    for (U32 k = 0; k < length; ++k) {
        if (surface.fanMask & (1u << k)) {
            out[count++] = windings[surface.windingStart + order[k]];
        }
    }
}

bool Interior::gatherPolygons(AbstractPolyList* list, const Box3F& box,
                              const Matrix44F& transform, const Point3F& scale) {
    Matrix44F mapping = transform;
    Box3F queryBox = box;
    list->getSurfaceMapping(mapping, queryBox);
    if (convexHulls.empty()) {
        return false;
    }
    const Point3F d = queryBox.extents();
    const Point3F inv(1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z);
    const F32* m = mapping.m;
    const Point3F e(
        inv.x * (std::fabs(m[0]) * d.x + std::fabs(m[1]) * d.y + std::fabs(m[2]) * d.z),
        inv.y * (std::fabs(m[4]) * d.x + std::fabs(m[5]) * d.y + std::fabs(m[6]) * d.z),
        inv.z * (std::fabs(m[8]) * d.x + std::fabs(m[9]) * d.y + std::fabs(m[10]) * d.z));
    Point3F c = queryBox.center();
    mapping.transformPointInPlace(c);
    c.set(c.x * inv.x, c.y * inv.y, c.z * inv.z);

    const U32 scratchBytes = convexHulls.size() * sizeof(U16);
    U16* found = reinterpret_cast<U16*>(ScratchBlock::take(scratchBytes));
    if (!found) {
        Con::logError("Interior::gatherPolygons: no scratch room for %u hulls",
                      convexHulls.size());
        return false;
    }
    U32 foundCount = 0;
    if (!findHullsInBox(Box3F(c - e, c + e), found, foundCount)) {
        ScratchBlock::giveBack(scratchBytes);
        return false;
    }
    const Point3F half(d.x * 0.5f * inv.x, d.y * 0.5f * inv.y, d.z * 0.5f * inv.z);
    Matrix44F placed = mapping;
    placed.setColumn(3, c);
    for (U32 i = 0; i < foundCount; ++i) {
        const ConvexHull& hull = convexHulls[found[i]];
        const Box3F hullBox(Point3F(hull.minX, hull.minY, hull.minZ),
                            Point3F(hull.maxX, hull.maxY, hull.maxZ));
        if (mBoxOverlapsTransformedBox(hullBox, half, placed)) {
            emitHullSurfaces(list, hull);
        }
    }
    ScratchBlock::giveBack(scratchBytes);
    return !list->holdsNoPolygons();
}

void Interior::emitHullSurfaces(AbstractPolyList* list, const ConvexHull& hull) const {
    for (U32 k = 0; k < hull.surfaceCount; ++k) {
        const U32 reference = hullSurfaceIndices[hull.surfaceStart + k];
        U32 corners[MaxSurfaceWinding];
        U32 count = 0;
        U16 planeRef = 0;
        if (reference & HiddenSurfaceReference) {
            const HiddenSurface& hidden = hiddenSurfaces[reference & SurfaceIndexMask];
            for (U32 i = 0; i < hidden.windingCount; ++i) {
                corners[count++] = windings[hidden.windingStart + i];
            }
            planeRef = hidden.planeRef;
        } else {
            surfaceOutline(reference, corners, count);
            planeRef = surfaces[reference].planeRef;
        }
        // The polygon's plane comes from its first three corners.
        if (count < 3) {
            continue;
        }
        list->openPolygon(0, planeRef);
        U32 first[3];
        for (U32 i = 0; i < count; ++i) {
            const U32 vertex = list->appendPoint(points[corners[i]].point);
            list->appendVertex(vertex);
            if (i < 3) {
                first[i] = vertex;
            }
        }
        list->usePlaneFromVertices(first[0], first[1], first[2]);
        list->closePolygon();
    }
}
