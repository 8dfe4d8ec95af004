// BoxPolyhedron: building and cutting the box; IndexSet.
#include "interior/boxPolyhedron.h"

// Carries a transformed box through successive plane cuts as a graph of points, faces and edges,
// and keeps collected values in a hash set that remembers their order. A build comes first and
// leaves the whole box as list 0; a cut takes one list number and returns up to two more, which
// can be cut in turn. All lists share the same points and faces. Marks left by earlier cuts are
// not erased but recognised as old by comparing numbers, so the counters and arrays must be reset
// together.
void BoxPolyhedron::reset() {
    splitCount = 0;
    points.clearKeepingStorage();
    faces.clearKeepingStorage();
    edges.clearKeepingStorage();
    listHeads.clearKeepingStorage();
}

void BoxPolyhedron::build(const Box3F& box, const Matrix44F& transform) {
    // The edges below name corners 0-7 and faces 0-5 by fixed numbers, which hold only when the
    // arrays start empty.
    reset();
    const Point3F& lo = box.min;
    const Point3F& hi = box.max;
    const Point3F corners[8] = {{lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z},
                                {hi.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z},
                                {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}};
    for (const Point3F& corner : corners) {
        Vertex v;
        v.position = corner;
        transform.transformPointInPlace(v.position);
        points.pushBack(v);
    }
    // Faces 0-3 are the sides (face i from corner i to i + 1), 4 the bottom, 5 the top.
    for (U32 i = 0; i < 6; ++i) {
        faces.pushBack({1, 0});
    }
    for (U32 i = 0; i < 4; ++i) {
        const U32 next = (i + 1) % 4;
        const U32 previous = (i + 3) % 4;
        // For i = 0 the three edges are 0-1 on side 0 and the bottom, 4-5 on side 0 and the top,
        // and the upright 0-4 between sides 0 and 3.
        edges.pushBack({i, next, i, 4, -1});
        edges.pushBack({i + 4, next + 4, i, 5, -1});
        edges.pushBack({i, i + 4, i, previous, -1});
    }
    for (U32 i = 0; i + 1 < edges.size(); ++i) {
        edges[i].next = S32(i + 1);
    }
    listHeads.pushBack(0);
}

bool BoxPolyhedron::addCrossing(const Plane3F& plane, const Point3F& from, const Point3F& to) {
    const Point3F along = to - from;
    const F32 denominator = mDot(plane.normal(), along);
    if (denominator == 0.0f) {
        return false;
    }
    Vertex v;
    // The fraction along the segment: with from 3 in front and to 1 behind, the denominator is -4
    // and the fraction -3 / -4 = 0.75.
    v.position = from + along * (-plane.distanceTo(from) / denominator);
    // from and to may refer into points, as they do in cut, and this push may move that array;
    // neither is used after it.
    points.pushBack(v);
    return true;
}

void BoxPolyhedron::classify(U32 point, const Plane3F& plane, S32 k) {
    Vertex& v = points[point];
    // Split 3 tags 6 or 7, so a 5 left by split 2 is classified afresh, while a corner shared by
    // several edges is measured once.
    if (v.tag < 2 * k) {
        v.tag = plane.distanceTo(v.position) >= 0.0f ? 2 * k : 2 * k + 1;
    }
}

void BoxPolyhedron::pushEdge(U32 a, U32 b, U32 f0, U32 f1, U32 list) {
    const S32 next = listHeads[list];
    listHeads[list] = S32(edges.size());
    edges.pushBack({a, b, f0, f1, next});
}

void BoxPolyhedron::joinOnFace(U32 face, U32 point, U32 firstNewPoint, U32 frontCap,
                               U32 frontList, U32 backList) {
    // Points are only appended during cuts, so a number below firstNewPoint is left from an
    // earlier cut or from the face's creation.
    const U32 pending = faces[face].pendingPoint;
    if (pending < firstNewPoint) {
        faces[face].pendingPoint = point;
        return;
    }
    // The line of the cut across this face is stored twice because an edge has one next link and
    // can stand in only one list.
    pushEdge(pending, point, face, frontCap, frontList);
    pushEdge(pending, point, face, frontCap + 1, backList);
}

BoxPolyhedron::CutLists BoxPolyhedron::cut(U32 list, const Plane3F& plane) {
    const U32 frontCap = faces.size();
    faces.pushBack({0, 0});
    faces.pushBack({0, 0});
    const S32 k = ++splitCount;
    const U32 firstNewPoint = points.size();
    const U32 frontList = listHeads.size();
    const U32 backList = frontList + 1;
    listHeads.pushBack(-1);
    listHeads.pushBack(-1);
    // The walk ends although edges grows, because new edges go only to the two new lists; the
    // source list stays intact.
    for (S32 e = listHeads[list]; e != -1; e = edges[e].next) {
        const Edge edge = edges[e]; // pushEdge may move the array
        classify(edge.vertex0, plane, k);
        classify(edge.vertex1, plane, k);
        const bool front0 = points[edge.vertex0].tag == 2 * k;
        const bool front1 = points[edge.vertex1].tag == 2 * k;
        if (front0 == front1) {
            pushEdge(edge.vertex0, edge.vertex1, edge.face0, edge.face1,
                     front0 ? frontList : backList);
            continue;
        }
        const U32 frontPoint = front0 ? edge.vertex0 : edge.vertex1;
        const U32 backPoint = front0 ? edge.vertex1 : edge.vertex0;
        if (!addCrossing(plane, points[edge.vertex0].position, points[edge.vertex1].position)) {
            continue;
        }
        const U32 crossing = points.size() - 1;
        pushEdge(frontPoint, crossing, edge.face0, edge.face1, frontList);
        pushEdge(backPoint, crossing, edge.face0, edge.face1, backList);
        joinOnFace(edge.face0, crossing, firstNewPoint, frontCap, frontList, backList);
        joinOnFace(edge.face1, crossing, firstNewPoint, frontCap, frontList, backList);
    }
    return {listHeads[frontList] == -1 ? -1 : S32(frontList),
            listHeads[backList] == -1 ? -1 : S32(backList)};
}

IndexSet::IndexSet() {
    clear();
}

void IndexSet::clear() {
    mCount = 0;
    for (U32& slot : mSlots) {
        slot = EmptySlot;
    }
}

void IndexSet::insert(U32 value) {
    if (mCount == Capacity || value == EmptySlot) {
        return;
    }
    // 1 and 4097 both start at slot 1, so the second to arrive takes slot 2 if it is free; slot
    // 4095 wraps to 0. The count test above guarantees an empty slot to stop at.
    for (U32 slot = value & (Capacity - 1);; slot = (slot + 1) & (Capacity - 1)) {
        if (mSlots[slot] == value) {
            return;
        }
        if (mSlots[slot] == EmptySlot) {
            mSlots[slot] = value;
            mValues[mCount++] = value;
            return;
        }
    }
}
