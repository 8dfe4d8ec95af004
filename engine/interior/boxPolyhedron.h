// BoxPolyhedron: a box placed by a transform, held as edges with face links and cut by
// planes, so that each piece of it can follow its own side of a BSP; and IndexSet, the
// insertion-ordered set of the values those walks collect.
#pragma once

#include "core/vector.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint.h"
#include "platform/types.h"

// Edges are never removed: a cut appends the edges of its two sides and threads them into
// two new lists, so one query only grows the arrays, and a reset keeps their storage. Split
// k tags the points it classifies 2k (in front of or on its plane) or 2k + 1 (behind); a
// point tagged below 2k is not yet classified by split k.
class BoxPolyhedron {
public:
    struct Vertex {
        Point3F position;
        S32 tag = 0;
    };
    struct Face {
        U32 boxFace = 0; // 1 for the six faces of the box, 0 for the caps of cuts
        U32 pendingPoint = 0;
    };
    struct Edge {
        U32 vertex0 = 0;
        U32 vertex1 = 0;
        U32 face0 = 0;
        U32 face1 = 0;
        S32 next = -1; // the next edge of the same list; -1 ends it
    };
    // The list numbers (in listHeads) a cut leaves; -1 for a side that holds no edge.
    struct CutLists {
        S32 front = -1;
        S32 back = -1;
    };

    void reset();
    // The box's eight corners carried by transform, its six faces and twelve edges in list 0.
    void build(const Box3F& box, const Matrix44F& transform);
    // Appends the point where plane crosses from-to; false, appending nothing, when the
    // segment runs parallel to the plane.
    bool addCrossing(const Plane3F& plane, const Point3F& from, const Point3F& to);
    // Cuts the edges of list (a number in listHeads) by plane into two new lists.
    CutLists cut(U32 list, const Plane3F& plane);

    S32 splitCount = 0;
    Vector<Vertex> points;
    Vector<Face> faces;
    Vector<Edge> edges;
    Vector<S32> listHeads;

private:
    // Tags the point for split k unless it already carries a tag of this split.
    void classify(U32 point, const Plane3F& plane, S32 k);
    // The new edge a-b on faces f0 and f1, put at the head of list.
    void pushEdge(U32 a, U32 b, U32 f0, U32 f1, U32 list);
    // The crossing point on a face: the first of this cut waits on the face, the second
    // joins it by an edge on each side, bounded by that side's cap.
    void joinOnFace(U32 face, U32 point, U32 firstNewPoint, U32 frontCap, U32 frontList,
                    U32 backList);
};

// A set of at most Capacity 32-bit values in insertion order, found through a table of
// Capacity slots addressed by the low 12 bits with linear probing; the empty-slot value
// cannot be stored. Inserting a value present, or any once full, changes nothing.
class IndexSet {
public:
    static constexpr U32 Capacity = 4096;
    static constexpr U32 EmptySlot = 0xFFFFFFFFu;

    IndexSet();

    void clear();
    void insert(U32 value);

    U32 count() const { return mCount; }
    U32 at(U32 index) const { return mValues[index]; }

private:
    U32 mValues[Capacity];
    U32 mSlots[Capacity];
    U32 mCount = 0;
};
