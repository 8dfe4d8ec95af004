// DepthSortList: collecting the view box's polygons that face the viewer, and ordering them
// near to far one position at a time.
#include "collision/depthSortList.h"

#include "math/mathBackend.h"

#include <algorithm>

namespace {
// How far a point may lie on the wrong side of a plane and still count as on its side.
constexpr F32 DepthTolerance = 0.01f;
// A polygon whose normal's y is at least this faces away from the viewer, or nearly so.
constexpr F32 FacingThreshold = -0.05f;
} // namespace

// Sets up a view box in which y is depth. A point is inside a plane when normal . p + d is at most
// 0, so a size of (4, 10, 2) keeps x in -2..2, y in 0..10 and z in -1..1. Depth starts at the
// viewer, which is why the near plane has d = 0 and the far one twice the half extent.
void DepthSortList::set(const Matrix44F& worldToView, const Point3F& size) {
    mBaseTransform = worldToView;
    setCullNormal(Point3F(0.0f, 1.0f, 0.0f));
    mHalfExtent = size * 0.5f;
    const Point3F& h = mHalfExtent;
    clearClipPlanes();
    addClipPlane(Plane3F(-1.0f, 0.0f, 0.0f, -h.x));
    addClipPlane(Plane3F(1.0f, 0.0f, 0.0f, -h.x));
    addClipPlane(Plane3F(0.0f, -1.0f, 0.0f, 0.0f));
    addClipPlane(Plane3F(0.0f, 1.0f, 0.0f, -2.0f * h.y));
    addClipPlane(Plane3F(0.0f, 0.0f, -1.0f, -h.z));
    addClipPlane(Plane3F(0.0f, 0.0f, 1.0f, -h.z));
}

void DepthSortList::clear() {
    reset();
    mExtents.setSize(0);
    mSortOrder.setSize(0);
    // sortNext increments before it reads, so -1 makes the first call settle position 0.
    mCurrent = -1;
    mSettledLimit = 0;
}

void DepthSortList::closePolygon() {
    // Tested before clipping, so polygons facing away cost no clip work. A normal y of -0.9 stays,
    // -0.05 or 0 goes; the indices are cut back to where the polygon began.
    if (mTables.polygons.last().plane.y >= FacingThreshold) {
        mTables.indices.setSize(mTables.polygons.last().vertexStart);
        mTables.polygons.popBack();
        return;
    }
    if (mTables.closeLastPolygon()) {
        // Extents must stay index for index with the polygons, while mSortOrder holds polygon
        // indices and is the only array that sorting reorders.
        mExtents.pushBack(extentsOf(mTables.polygons.last()));
        mSortOrder.pushBack(mTables.polygons.size() - 1);
    }
}

bool DepthSortList::getSurfaceMapping(Matrix44F& mapping, Box3F& box) {
    mapping = mListTransform;
    MathBackend::matrixInverse(mapping);
    const Point3F& h = mHalfExtent;
    // The same volume the clip planes in set enclose, in view space.
    box = Box3F(Point3F(-h.x, 0.0f, -h.z), Point3F(h.x, 2.0f * h.y, h.z));
    return true;
}

const Point3F& DepthSortList::pointOf(const PolyListPolygon& polygon, U32 corner) const {
    return mTables.vertices[mTables.indices[polygon.vertexStart + corner]].point;
}

DepthSortList::Extents DepthSortList::extentsOf(const PolyListPolygon& polygon) const {
    // Seeds the ranges from the first corner, so the polygon needs at least one.
    const Point3F& first = pointOf(polygon, 0);
    Extents e = {first.x, first.x, first.y, first.y, first.z, first.z};
    for (U32 i = 1; i < polygon.vertexCount; ++i) {
        const Point3F& p = pointOf(polygon, i);
        e.xMin = std::min(e.xMin, p.x);
        e.xMax = std::max(e.xMax, p.x);
        e.yMin = std::min(e.yMin, p.y);
        e.yMax = std::max(e.yMax, p.y);
        e.zMin = std::min(e.zMin, p.z);
        e.zMax = std::max(e.zMax, p.z);
    }
    return e;
}

U32 DepthSortList::addPolygon(const PolyListPolygon& polygon) {
    mTables.polygons.pushBack(polygon);
    mExtents.pushBack(extentsOf(polygon));
    // The new index is returned and not put into mSortOrder; the caller chooses its position.
    return mTables.polygons.size() - 1;
}

void DepthSortList::replacePolygon(U32 index, const PolyListPolygon& polygon) {
    mTables.polygons[index] = polygon;
    mExtents[index] = extentsOf(polygon);
}

bool DepthSortList::allBehind(const PolyListPolygon& polygon, const Plane3F& plane) const {
    for (U32 i = 0; i < polygon.vertexCount; ++i) {
        // The tolerance makes points within 0.01 of the plane count for both sides, so a coplanar
        // polygon passes this test and allInFront alike.
        if (plane.distanceTo(pointOf(polygon, i)) > DepthTolerance) {
            return false;
        }
    }
    return true;
}

bool DepthSortList::allInFront(const PolyListPolygon& polygon, const Plane3F& plane) const {
    for (U32 i = 0; i < polygon.vertexCount; ++i) {
        if (plane.distanceTo(pointOf(polygon, i)) < -DepthTolerance) {
            return false;
        }
    }
    return true;
}

void DepthSortList::sortByMinDepth() {
    const Vector<Extents>& extents = mExtents;
    std::sort(mSortOrder.begin(), mSortOrder.end(),
              [&extents](U32 a, U32 b) { return extents[a].yMin < extents[b].yMin; });
}

void DepthSortList::sortByDepth() {
    sortByMinDepth();
    mCurrent = -1;
    while (sortNext()) {
    }
}

// Settles position current: walks the later polygons until none can be in front of the
// current one, resolving each that overlaps it on screen and is not plainly behind it.
bool DepthSortList::sortNext() {
    ++mCurrent;
    if (mCurrent >= S32(mSortOrder.size())) {
        return false;
    }
    U32 forcedMoves = 0;
    bool moved = false;
    for (S32 k = 1; mCurrent + k < S32(mSortOrder.size()); ++k) {
        // Read again on each turn, because resolveConflict can change the order, the polygon at
        // the current position and k.
        const U32 p = mSortOrder[U32(mCurrent)];
        const U32 q = mSortOrder[U32(mCurrent + k)];
        const Extents pe = mExtents[p];
        const Extents qe = mExtents[q];
        // Beyond mSettledLimit the order still rises by nearest depth, so once one polygon starts
        // past the current one, all later ones do too. With the current one spanning 2..5, a next
        // start of 5 ends the walk. Up to the limit, moves have disturbed that order and each
        // entry must be looked at.
        if (mCurrent + k > mSettledLimit && qe.yMin + DepthTolerance >= pe.yMax) {
            return true;
        }
        // Strict comparisons: polygons whose screen rectangles merely touch cannot hide each
        // other.
        if (!(qe.xMax > pe.xMin && qe.xMin < pe.xMax && qe.zMax > pe.zMin &&
              qe.zMin < pe.zMax)) {
            continue;
        }
        const PolyListPolygon& pp = mTables.polygons[p];
        const PolyListPolygon& qp = mTables.polygons[q];
        // The two plane tests each prove the present order right and are cheaper than the exact
        // overlap test, so they run first.
        if (allBehind(qp, pp.plane) || allInFront(pp, qp.plane) ||
            !polygonsOverlap2D(pp, qp)) {
            continue;
        }
        resolveConflict(k, moved, forcedMoves);
    }
    return true;
}

void DepthSortList::resolveConflict(S32& k, bool& moved, U32& forcedMoves) {
    const U32 p = mSortOrder[U32(mCurrent)];
    const U32 q = mSortOrder[U32(mCurrent + k)];
    // Copies, because addPolygon grows the vector a reference would point into.
    const PolyListPolygon pp = mTables.polygons[p];
    const PolyListPolygon qp = mTables.polygons[q];
    // Here the plane tests show that q belongs before p. After one such move the next conflict
    // goes to splitting instead, so two polygons cannot keep trading places.
    if (!moved && (allBehind(pp, qp.plane) || allInFront(qp, pp.plane))) {
        moveForward(k, moved, forcedMoves, false);
        return;
    }
    PolyListPolygon front;
    PolyListPolygon back;
    // Cuts p by the plane of q: the front piece keeps the current position and the back piece goes
    // right after it. That pushes q one place on, so k and the settled limit grow by one and the
    // loop's own step then passes q.
    if (splitPolygon(pp, qp.plane.normal(), -qp.plane.d, SplitMode::Strict, front, back)) {
        replacePolygon(p, front);
        mSortOrder.insertAt(U32(mCurrent + 1), addPolygon(back));
        k += 1;
        mSettledLimit += 1;
        moved = false;
        return;
    }
    // Otherwise cuts q by the plane of p. Its front piece becomes the current polygon ahead of p,
    // and k = 0 makes the loop restart at 1 against this new polygon.
    if (splitPolygon(qp, pp.plane.normal(), -pp.plane.d, SplitMode::Strict, front, back)) {
        mSortOrder.insertAt(U32(mCurrent), addPolygon(front));
        replacePolygon(q, back);
        mSettledLimit += 1;
        k = 0;
        moved = false;
        return;
    }
    moveForward(k, moved, forcedMoves, true);
}

// Puts the polygon k positions on at the current position. Forced moves (of polygons that
// neither order nor split) are limited per step, so a cycle of them ends.
void DepthSortList::moveForward(S32& k, bool& moved, U32& forcedMoves, bool forced) {
    if (forced) {
        const U32 before = forcedMoves++;
        // With 3 positions left the bound is 6: counts 0 to 6 pass and the eighth forced move is
        // refused. k is then unchanged, so the walk goes on to the next polygon.
        if (2 * (mSortOrder.size() - U32(mCurrent)) < before) {
            return;
        }
    }
    const U32 q = mSortOrder[U32(mCurrent + k)];
    // Shifts the entries between up by one, keeping their order: p, a, q with k = 2 becomes q, p,
    // a.
    for (S32 i = mCurrent + k; i > mCurrent; --i) {
        mSortOrder[U32(i)] = mSortOrder[U32(i - 1)];
    }
    mSortOrder[U32(mCurrent)] = q;
    // Positions up to here no longer rise by nearest depth, so the early exit in sortNext must not
    // trust them.
    mSettledLimit = std::max(mSettledLimit, mCurrent + k);
    // The loop's increment makes this 2, skipping the next position, which holds the former
    // current polygon when k was 1.
    k = 1;
    moved = true;
}

namespace {
// The side value of p against the x-z line from a to b: negative on the inner side of a
// polygon wound as the viewer sees a facing one.
F32 sideOf(const Point3F& p, const Point3F& a, const Point3F& b) {
    // For a line from (0,0) to (1,0) in x-z, a point with z = -1 gives -1, the inner side, and z =
    // 1 gives 1.
    return (p.x - a.x) * (a.z - b.z) + (p.z - a.z) * (b.x - a.x);
}
} // namespace

// Whether edge a-b crosses an edge of q, or its midpoint lies inside q, in x-z.
bool DepthSortList::edgeMeetsPolygon2D(const Point3F& a, const Point3F& b,
                                       const PolyListPolygon& q) const {
    const Point3F middle = (a + b) * 0.5f;
    bool middleInside = true;
    // Starting from the last corner includes the closing edge.
    U32 previous = q.vertexCount - 1;
    for (U32 i = 0; i < q.vertexCount; previous = i++) {
        const Point3F& c = pointOf(q, previous);
        const Point3F& d = pointOf(q, i);
        const F32 sa = sideOf(a, c, d);
        const F32 sb = sideOf(b, c, d);
        const F32 sc = sideOf(c, a, b);
        const F32 sd = sideOf(d, a, b);
        // Each segment must have its ends strictly on opposite sides of the other, so touching at
        // an end is not a crossing.
        if (((sa < 0.0f && sb > 0.0f) || (sa > 0.0f && sb < 0.0f)) &&
            ((sc < 0.0f && sd > 0.0f) || (sc > 0.0f && sd < 0.0f))) {
            return true;
        }
        // The midpoint catches an edge lying wholly inside q, which crosses nothing; a midpoint on
        // an edge of q counts as outside.
        if (sideOf(middle, c, d) >= 0.0f) {
            middleInside = false;
        }
    }
    return middleInside;
}

namespace {
Point3F centroid(const Vector<ClipVertex>& vertices, const Vector<U32>& indices,
                 const PolyListPolygon& polygon) {
    Point3F sum(0.0f, 0.0f, 0.0f);
    for (U32 i = 0; i < polygon.vertexCount; ++i) {
        sum = sum + vertices[indices[polygon.vertexStart + i]].point;
    }
    // The mean of the corners, which lies inside a convex polygon; the count must not be zero.
    return sum * (1.0f / F32(polygon.vertexCount));
}
} // namespace

bool DepthSortList::polygonsOverlap2D(const PolyListPolygon& p,
                                      const PolyListPolygon& q) const {
    U32 previous = p.vertexCount - 1;
    for (U32 i = 0; i < p.vertexCount; previous = i++) {
        if (edgeMeetsPolygon2D(pointOf(p, previous), pointOf(p, i), q)) {
            return true;
        }
    }
    // Covers what the edges of p miss: a small q in the middle of a large p crosses no edge, and
    // two identical polygons have their edge midpoints on each other's border. The middle of each
    // is therefore tested against the other.
    const PolyListPolygon* outer[2] = {&p, &q};
    const PolyListPolygon* inner[2] = {&q, &p};
    for (U32 which = 0; which < 2; ++which) {
        const Point3F middle = centroid(mTables.vertices, mTables.indices, *inner[which]);
        const PolyListPolygon& around = *outer[which];
        bool inside = true;
        previous = around.vertexCount - 1;
        for (U32 i = 0; i < around.vertexCount && inside; previous = i++) {
            // Unlike the midpoint test, a middle exactly on an edge counts as inside here.
            inside = sideOf(middle, pointOf(around, previous), pointOf(around, i)) <= 0.0f;
        }
        if (inside) {
            return true;
        }
    }
    return false;
}
