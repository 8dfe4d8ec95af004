// DepthSortList: splitting polygons by planes, and partitioning a view-plane polygon across
// the sorted polygons that receive it.
#include "collision/depthSortList.h"

#include <utility>

namespace {
// A vertex this close to a plane, relative to the normal's length, lies on it.
constexpr F32 OnPlaneTolerance = 0.0005f;

// The dot product grows with the normal's length, so the caller scales the tolerance by that
// length before squaring it. With a normal of length 4 the tolerance is 0.002, and a vertex whose
// dot product misses offset by 0.001 counts as on the plane.
S32 sideOfPlane(const Point3F& v, const Point3F& normal, F32 offset, F32 toleranceSquared) {
    const F32 distance = mDot(normal, v) - offset;
    if (distance * distance <= toleranceSquared) {
        return 0;
    }
    return distance > 0.0f ? 1 : -1;
}

// A copy of polygon over the given corners, appended to the index table.
PolyListPolygon pieceOf(const PolyListPolygon& polygon, const Vector<U32>& corners,
                        Vector<U32>& indices) {
    // The copy keeps the plane and the other fields of the source; only the index range is new. An
    // empty corner list gives vertexCount 0, which cutPolygon reads as no piece.
    PolyListPolygon piece = polygon;
    piece.vertexStart = indices.size();
    piece.vertexCount = corners.size();
    for (U32 index : corners) {
        indices.pushBack(index);
    }
    return piece;
}
} // namespace

bool DepthSortList::splitPolygon(const PolyListPolygon& polygon, const Point3F& normal,
                                 F32 offset, SplitMode mode, PolyListPolygon& front,
                                 PolyListPolygon& back) {
    Vector<ClipVertex>& vertices = mTables.vertices;
    const U32 vertexCount = vertices.size();
    const F32 tolerance = OnPlaneTolerance * normal.length();
    const F32 toleranceSquared = tolerance * tolerance;
    mFrontIndices.setSize(0);
    mBackIndices.setSize(0);
    bool anyFront = false;
    bool anyBehind = false;
    // Starting from the last corner makes the closing edge the first one tested.
    Point3F previous = pointOf(polygon, polygon.vertexCount - 1);
    S32 previousSide = sideOfPlane(previous, normal, offset, toleranceSquared);
    for (U32 i = 0; i < polygon.vertexCount; ++i) {
        const U32 index = mTables.indices[polygon.vertexStart + i];
        // Copied, because adding a crossing vertex may move the vertex storage.
        const Point3F current = vertices[index].point;
        const S32 side = sideOfPlane(current, normal, offset, toleranceSquared);
        anyFront = anyFront || side > 0;
        anyBehind = anyBehind || side < 0;
        // Only an edge whose ends lie strictly on opposite sides gets a new vertex; a corner on
        // the plane goes into both lists itself.
        if (side != 0 && previousSide == -side) {
            const F32 atCurrent = mDot(normal, current);
            // t is 0 at current and 1 at previous. With offset 0, current at 1 and previous at -3,
            // t is -1 / -4 = 0.25. The crossing is listed before current, which keeps the winding.
            const F32 t = (offset - atCurrent) / (mDot(normal, previous) - atCurrent);
            ClipVertex crossing;
            crossing.point = current + (previous - current) * t;
            vertices.pushBack(crossing);
            mFrontIndices.pushBack(vertices.size() - 1);
            mBackIndices.pushBack(vertices.size() - 1);
        }
        if (side >= 0) {
            mFrontIndices.pushBack(index);
        }
        if (side <= 0) {
            mBackIndices.pushBack(index);
        }
        previous = current;
        previousSide = side;
    }
    if (mode == SplitMode::Strict && (mFrontIndices.size() < 3 || mBackIndices.size() < 3 ||
                                      !anyFront || !anyBehind)) {
        // The index table is still untouched, so dropping the crossing vertices undoes the whole
        // attempt.
        vertices.setSize(vertexCount);
        front.vertexCount = 0;
        back.vertexCount = 0;
        return false;
    }
    // Without a vertex strictly in front, this list holds only corners on the plane; emptying it
    // keeps a polygon that merely touches the plane in one piece.
    if (!anyFront) {
        mFrontIndices.setSize(0);
    }
    if (!anyBehind) {
        mBackIndices.setSize(0);
    }
    front = pieceOf(polygon, mFrontIndices, mTables.indices);
    back = pieceOf(polygon, mBackIndices, mTables.indices);
    return true;
}

// Walks cutter's edges, splitting target by the vertical plane of each: what lies outside
// an edge is a finished outside piece, what lies inside goes on to the next edge.
void DepthSortList::cutPolygon(const PolyListPolygon& cutter, PolyListPolygon target,
                               Vector<PolyListPolygon>& outside,
                               Vector<PolyListPolygon>& inside, Vector<Point3F>& insidePoints) {
    const U32 indexCount = mTables.indices.size();
    const U32 vertexCount = mTables.vertices.size();
    const U32 outsideCount = outside.size();
    const PolyListPolygon whole = target;
    U32 previous = cutter.vertexCount - 1;
    for (U32 i = 0; i < cutter.vertexCount && target.vertexCount > 0; previous = i++) {
        const Point3F a = pointOf(cutter, previous);
        const Point3F b = pointOf(cutter, i);
        // With no y part, the plane runs along the depth through the edge. For a cutter clockwise
        // in x-z the normal points outwards: a top edge from (0, 1) to (1, 1) gives x 0 and z 1.
        const Point3F normal(a.z - b.z, 0.0f, b.x - a.x);
        PolyListPolygon front;
        PolyListPolygon back;
        splitPolygon(target, normal, mDot(normal, a), SplitMode::Lenient, front, back);
        if (front.vertexCount > 0) {
            outside.pushBack(front);
        }
        target = back;
    }
    // Nothing is left inside, so the cuts made on the way are undone and target is passed on whole
    // instead of in needless fragments.
    if (target.vertexCount == 0) {
        mTables.indices.setSize(indexCount);
        mTables.vertices.setSize(vertexCount);
        outside.setSize(outsideCount);
        outside.pushBack(whole);
        return;
    }
    PolyListPolygon piece = target;
    // From here on vertexStart counts in insidePoints, no longer in the index table.
    piece.vertexStart = insidePoints.size();
    inside.pushBack(piece);
    for (U32 i = 0; i < target.vertexCount; ++i) {
        insidePoints.pushBack(pointOf(target, i));
    }
}

// Each receiver keeps what it covers and passes the rest on, so a farther one gets only what
// nearer ones left; what the last one leaves is dropped. The output vectors are appended to, not
// emptied.
void DepthSortList::partitionByDepth(const Point3F* points, U32 pointCount,
                                     Vector<PolyListPolygon>& pieces,
                                     Vector<Point3F>& piecePoints) {
    if (pointCount < 3) {
        return;
    }
    if (mCurrent < 0) {
        sortByMinDepth();
    }
    // The shape uses the shared vertex and index tables so that it can be split, but it gets no
    // polygon record and so cannot become a receiver.
    PolyListPolygon shape;
    shape.vertexStart = mTables.indices.size();
    shape.vertexCount = pointCount;
    for (U32 i = 0; i < pointCount; ++i) {
        ClipVertex vertex;
        vertex.point = points[i];
        mTables.vertices.pushBack(vertex);
        mTables.indices.pushBack(mTables.vertices.size() - 1);
    }
    Vector<PolyListPolygon> remaining;
    Vector<PolyListPolygon> next;
    remaining.pushBack(shape);
    for (U32 i = 0;; ++i) {
        // Positions before mCurrent are settled already; sorting goes on only while part of the
        // shape is still unplaced.
        if (S32(i) >= mCurrent && !sortNext()) {
            break;
        }
        if (i >= mSortOrder.size()) {
            break;
        }
        const PolyListPolygon receiver = mTables.polygons[mSortOrder[i]];
        const U32 firstPoint = piecePoints.size();
        for (const PolyListPolygon& target : remaining) {
            cutPolygon(receiver, target, next, pieces, piecePoints);
        }
        // The pieces lie on the receiver: each point moves along the depth onto its plane.
        const Plane3F& plane = receiver.plane;
        for (U32 j = firstPoint; j < piecePoints.size(); ++j) {
            Point3F& p = piecePoints[j];
            // Solves the plane equation for y, so plane.y must not be zero. A plane with normal
            // (0, -1, 0) and d 5 gives y = -5 / -1 = 5. As x and z stay, the outline seen along
            // the depth does not change.
            p.y = -(plane.d + plane.x * p.x + plane.z * p.z) / plane.y;
        }
        remaining.setSize(0);
        if (next.empty()) {
            break;
        }
        std::swap(remaining, next);
    }
}
