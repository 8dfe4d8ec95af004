// DepthSortList: a clipped polygon list in view space that keeps the polygons inside a view
// box facing the viewer, orders them near to far (splitting those that cannot be ordered),
// and partitions a shape drawn in the view plane across them, each piece projected onto
// the polygon that receives it. Shape shadows lay their shadows onto the ground with it.
//
// View space: x to the right, y the depth away from the viewer, z up. The collected volume
// is x in [-hx, hx], y in [0, 2 hy], z in [-hz, hz] for the half extent (hx, hy, hz).
//
// Use: clear, set, optionally setFacingDirection, let the world emit, then sortByDepth and
// read sortOrder, or partitionByDepth directly (it sorts only as far as it needs).
#pragma once

#include "collision/clippedPolyList.h"

class DepthSortList : public ClippedPolyList {
public:
    // The x, y and z ranges of one polygon's vertices, indexed like the polygon table.
    struct Extents {
        F32 xMin, xMax, yMin, yMax, zMin, zMax;
    };

    DepthSortList() = default;

    // worldToView becomes the base transform; size is the full size of the view box.
    void set(const Matrix44F& worldToView, const Point3F& size);
    // Empties the tables and the sort; the view box stays.
    void clear();

    void closePolygon() override;
    // The inverse of the list transform and the view box.
    bool getSurfaceMapping(Matrix44F& mapping, Box3F& box) override;

    // Orders by ascending nearest depth only.
    void sortByMinDepth();
    // The full near-to-far order.
    void sortByDepth();
    // Settles the next position of the order; false when every position is settled.
    bool sortNext();

    // Cuts the polygon of pointCount view-space points (x and z count; clockwise in x-z as
    // the viewer sees it) into pieces, one per receiving polygon, nearest receivers first.
    // Each piece's vertexStart and vertexCount index piecePoints, whose y lies on the
    // receiving polygon's plane.
    void partitionByDepth(const Point3F* points, U32 pointCount,
                          Vector<PolyListPolygon>& pieces, Vector<Point3F>& piecePoints);

    // Draws the sorted polygons (only sort position $only when that is 0 or more) in
    // translucent red and outlines the view box.
    void debugDraw(bool depthWrite);

    const Vector<Extents>& extents() const { return mExtents; }
    const Vector<U32>& sortOrder() const { return mSortOrder; }
    const Point3F& halfExtent() const { return mHalfExtent; }
    // The sort position being settled; -1 before a sort has started.
    S32 currentPosition() const { return mCurrent; }

private:
    enum class SplitMode { Strict, Lenient };

    Extents extentsOf(const PolyListPolygon& polygon) const;
    const Point3F& pointOf(const PolyListPolygon& polygon, U32 corner) const;
    // Appends a polygon record with its extents; returns its index.
    U32 addPolygon(const PolyListPolygon& polygon);
    void replacePolygon(U32 index, const PolyListPolygon& polygon);

    // Whether every vertex of polygon lies on the given side of plane, within tolerance.
    bool allBehind(const PolyListPolygon& polygon, const Plane3F& plane) const;
    bool allInFront(const PolyListPolygon& polygon, const Plane3F& plane) const;
    bool polygonsOverlap2D(const PolyListPolygon& p, const PolyListPolygon& q) const;
    bool edgeMeetsPolygon2D(const Point3F& a, const Point3F& b,
                            const PolyListPolygon& q) const;
    // Resolves the conflict between the current polygon and the one k positions after it;
    // may change k, the order and the polygon table.
    void resolveConflict(S32& k, bool& moved, U32& forcedMoves);
    void moveForward(S32& k, bool& moved, U32& forcedMoves, bool forced);

    // Splits polygon by the plane n . v = offset into front and back pieces whose index
    // ranges are appended to the index table; false (nothing kept) in strict mode when one
    // side would not be a polygon with a vertex strictly on it.
    bool splitPolygon(const PolyListPolygon& polygon, const Point3F& normal, F32 offset,
                      SplitMode mode, PolyListPolygon& front, PolyListPolygon& back);
    // Cuts target by cutter's edges: the pieces outside go to outside; the piece inside, if
    // any, goes to inside with its points copied into insidePoints.
    void cutPolygon(const PolyListPolygon& cutter, PolyListPolygon target,
                    Vector<PolyListPolygon>& outside, Vector<PolyListPolygon>& inside,
                    Vector<Point3F>& insidePoints);

    Vector<Extents> mExtents;
    Vector<U32> mSortOrder;
    Point3F mHalfExtent;
    S32 mCurrent = -1;
    // Highest sort position whose order a move or a split changed in this sort.
    S32 mSettledLimit = 0;
    // The front and back index lists of a split, kept for their storage.
    Vector<U32> mFrontIndices;
    Vector<U32> mBackIndices;
};
