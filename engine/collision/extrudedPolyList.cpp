// ExtrudedPolyList: the swept faces and plane pairs, the side masks of emitted points, and
// the test of each closed polygon against the leading faces.
#include "collision/extrudedPolyList.h"

#include "core/log.h"

namespace {
// A face leads the motion when its normal has at least this dot with the sweep.
const F32 ActiveFaceDot = 0.0001f;
// Distance the hull keeps from what it touches; also the side-mask band.
const F32 ContactMargin = 0.01f;
// Hits within this time of the earliest one count as simultaneous.
const F32 TimeWindow = 0.0001f;

// All four terms change sign, so the same plane faces the other way and distances to it only swap
// sign.
Plane3F negated(const Plane3F& plane) {
    return Plane3F(-plane.x, -plane.y, -plane.z, -plane.d);
}
} // namespace

ExtrudedPolyList::ExtrudedPolyList() = default;

// Builds the planes that bound the volume each leading face sweeps through. It must run before
// points are appended, since appendPoint computes its masks from these planes. Face indices equal
// the hull's plane indices, and recordContact passes them on.
bool ExtrudedPolyList::sweepPolyhedron(const PlaneHull& hull, const Point3F& sweep) {
    mTimeMargin = 0.0f;
    mVertices.setSize(0);
    mPolygonIndices.setSize(0);
    mExtrudedPlanes.setSize(0);
    mPlaneTable.setSize(0);
    mFaces.setSize(hull.planes.size());

    U32 pairs = 0;
    for (U32 i = 0; i < hull.planes.size(); ++i) {
        mFaces[i].active = mDot(hull.planes[i].normal(), sweep) > ActiveFaceDot;
        pairs += mFaces[i].active ? 1 : 0;
    }
    for (const PlaneHull::Edge& edge : hull.edges) {
        // An edge needs a pair as soon as one of its two faces is active. The building loop below
        // uses the same condition, so the count matches what gets built.
        pairs += (mFaces[edge.face[0]].active || mFaces[edge.face[1]].active) ? 1 : 0;
    }
    // Every plane owns one bit of a U32 mask, so 16 pairs would fill it. Counting first means that
    // a refusal leaves no planes behind, and with all faces inactive closePolygon finds no
    // contact.
    if (pairs > MaxPlanePairs) {
        Con::logError("ExtrudedPolyList::sweepPolyhedron: refused a hull of %u plane pairs, at "
                      "most %u",
                      pairs, MaxPlanePairs);
        for (ExtrudedFace& face : mFaces) {
            face.active = false;
        }
        return false;
    }

    for (U32 i = 0; i < hull.planes.size(); ++i) {
        ExtrudedFace& face = mFaces[i];
        if (!face.active) {
            continue;
        }
        face.plane = hull.planes[i];
        // The distance the face advances along its own normal over the whole sweep. The margin
        // becomes a share of the sweep: with faceDot 2 it is 0.01 / 2 = 0.005.
        face.faceDot = mDot(face.plane.normal(), sweep);
        face.timeMargin = ContactMargin / face.faceDot;
        // Assigned rather than OR-ed, which drops the bits of an earlier sweep; the edge loop adds
        // its bits afterwards, so this loop has to come first. The bit belongs to the reversed
        // face plane, which puts points behind the face outside.
        face.faceMask = 1u << mExtrudedPlanes.size();
        appendPlanePair(negated(face.plane), face.plane);
    }
    for (const PlaneHull::Edge& edge : hull.edges) {
        ExtrudedFace& face0 = mFaces[edge.face[0]];
        ExtrudedFace& face1 = mFaces[edge.face[1]];
        if (!face0.active && !face1.active) {
            continue;
        }
        const Point3F& start = hull.points[edge.vertex[0]];
        Plane3F plane;
        // This plane holds the edge and the sweep direction and so divides the volumes of the two
        // faces. face0 takes it as built and face1 takes its reverse; its direction follows from
        // the order of the edge's vertices, which therefore has to fit face[0].
        plane.setFromThreePoints(start + sweep, start, hull.points[edge.vertex[1]]);
        face0.faceMask |= 1u << mExtrudedPlanes.size();
        face1.faceMask |= 1u << (mExtrudedPlanes.size() + 1);
        appendPlanePair(plane, negated(plane));
    }
    return true;
}

// sideMask relies on this layout: the first plane at an even index, its reverse right after it.
void ExtrudedPolyList::appendPlanePair(const Plane3F& first, const Plane3F& second) {
    mExtrudedPlanes.pushBack(first);
    mExtrudedPlanes.pushBack(second);
}

void ExtrudedPolyList::setSweepVelocity(const Point3F& velocity) {
    mVelocity = velocity;
    // A velocity near zero has no direction to normalize. The zero vector makes the dot product in
    // closePolygon 0, so that no polygon is rejected for facing along the motion.
    if (velocity.isNearlyZero()) {
        mVelocityDirection.set(0.0f, 0.0f, 0.0f);
        mFacingTestOn = false;
        return;
    }
    mVelocityDirection = velocity;
    mVelocityDirection.normalize();
    setFacingDirection(mVelocityDirection);
}

// Only the pointer is kept, so the list must outlive its use here. The time starts at NoHit so
// that the first contact replaces it.
void ExtrudedPolyList::attachContactList(ContactList* list) {
    mContactList = list;
    list->count = 0;
    list->time = ContactList::NoHit;
}

void ExtrudedPolyList::pullBackContactTime() {
    if (!mContactList || mContactList->count == 0) {
        return;
    }
    // Backs off by the largest margin among the recorded contacts: 0.5 with a margin of 0.005
    // becomes 0.495, and 0.002 is held at 0. Each call subtracts again, so it belongs once after
    // the last polygon.
    const F32 time = mContactList->time - mTimeMargin;
    mContactList->time = time < 0.0f ? 0.0f : (time > 1.0f ? 1.0f : time);
}

bool ExtrudedPolyList::holdsNoPolygons() const {
    return !mContactList || mContactList->count == 0;
}

U32 ExtrudedPolyList::sideMask(const Point3F& point) const {
    U32 mask = 0;
    for (U32 k = 0; k + 1 < mExtrudedPlanes.size(); k += 2) {
        // Exactly one bit of each pair is set. For the first pair, a distance of 0.02 sets bit 0
        // and 0.005 sets bit 1, so a point is outside for just one of the two faces that share an
        // edge plane.
        mask |= mExtrudedPlanes[k].distanceTo(point) >= ContactMargin ? 1u << k : 1u << (k + 1);
    }
    return mask;
}

U32 ExtrudedPolyList::appendPoint(const Point3F& point) {
    ClipVertex vertex;
    vertex.point = toListSpace(point);
    vertex.outsideMask = sideMask(vertex.point);
    mVertices.pushBack(vertex);
    return mVertices.size() - 1;
}

U32 ExtrudedPolyList::appendPlane(const Plane3F& plane) {
    mPlaneTable.pushBack(mapPlane(plane));
    return mPlaneTable.size() - 1;
}

Plane3F ExtrudedPolyList::planeAt(U32 index) const {
    return mPlaneTable[index];
}

void ExtrudedPolyList::openPolygon(U32 material, U32 surfaceKey) {
    mPolygonObject = mCurrentObject;
    mPolygonMaterial = material;
    mPolygonIndices.setSize(0);
}

void ExtrudedPolyList::usePlaneIndex(U32 index) {
    mPolygonPlane = mPlaneTable[index];
}

void ExtrudedPolyList::usePlane(const Plane3F& plane) {
    mPolygonPlane = mapPlane(plane);
}

void ExtrudedPolyList::usePlaneFromVertices(U32 a, U32 b, U32 c) {
    // The stored vertices are in list space already, so this plane is not mapped again.
    mPolygonPlane.setFromThreePoints(mVertices[a].point, mVertices[b].point, mVertices[c].point);
}

void ExtrudedPolyList::appendVertex(U32 pointIndex) {
    mPolygonIndices.pushBack(pointIndex);
}

void ExtrudedPolyList::closePolygon() {
    if (!mContactList || mPolygonIndices.empty()) {
        return;
    }
    const Point3F polygonNormal = mPolygonPlane.normal();
    // A polygon facing along the motion is one the hull moves away from or meets from behind.
    if (mDot(polygonNormal, mVelocityDirection) > 0.0f) {
        return;
    }
    // A face meeting the polygon from the front takes the polygon's normal, one meeting it
    // edge-on or from behind its own normal reversed. The earliest face wins, so that no
    // later face lets the hull into the polygon; among faces at one time a front face, then
    // the one meeting the polygon most squarely.
    S32 best = -1;
    bool bestFromFront = false;
    for (U32 i = 0; i < mFaces.size(); ++i) {
        ExtrudedFace& face = mFaces[i];
        if (!face.active) {
            continue;
        }
        // Is 1 when the face meets the polygon head-on, 0 when edge-on and negative from behind.
        // It is kept in the face because recordContact stores it with the contact.
        face.polygonDot = -mDot(polygonNormal, face.plane.normal());
        const bool fromFront = face.polygonDot > 0.0f;
        if (!testFace(face)) {
            continue;
        }
        bool better = best < 0;
        if (!better) {
            const ExtrudedFace& current = mFaces[best];
            // Times of 0.3 and 0.30005 differ by less than the window and so count as a tie, which
            // the facing and then the larger dot product decide.
            if (face.contactTime < current.contactTime - TimeWindow) {
                better = true;
            } else if (face.contactTime <= current.contactTime + TimeWindow) {
                better = fromFront != bestFromFront ? fromFront
                                                    : face.polygonDot > current.polygonDot;
            }
        }
        if (better) {
            best = S32(i);
            bestFromFront = fromFront;
        }
    }
    if (best < 0) {
        return;
    }
    const ExtrudedFace& face = mFaces[best];
    recordContact(face, U32(best), bestFromFront ? polygonNormal : -face.plane.normal());
}

void ExtrudedPolyList::recordContact(const ExtrudedFace& face, U32 faceIndex,
                                     const Point3F& normal) {
    ContactList& list = *mContactList;
    // The list holds only contacts at the earliest time found so far, give or take the window; a
    // later one is dropped.
    if (face.contactTime > list.time + TimeWindow) {
        return;
    }
    if (face.contactTime < list.time - TimeWindow) {
        // An earlier hit replaces everything, even in a full list.
        mTimeMargin = face.timeMargin;
        list.time = face.contactTime;
        list.count = 0;
        list.highestContact = face.height;
    } else {
        if (list.isFull()) {
            return;
        }
        list.highestContact =
            face.height > list.highestContact ? face.height : list.highestContact;
        // Simultaneous contacts keep the largest margin, so that the pull-back is enough for each
        // of the recorded faces.
        mTimeMargin = face.timeMargin > mTimeMargin ? face.timeMargin : mTimeMargin;
    }
    Collision& record = *list.append();
    record.object = mPolygonObject;
    record.material = mPolygonMaterial;
    record.point = face.contactPoint;
    record.normal = normal;
    record.faceIndex = S32(faceIndex);
    record.faceDot = face.polygonDot;
}

bool ExtrudedPolyList::testFace(ExtrudedFace& face) {
    U32 anyOutside = 0;
    U32 allOutside = ~0u;
    for (U32 index : mPolygonIndices) {
        const U32 mask = mVertices[index].outsideMask & face.faceMask;
        anyOutside |= mask;
        allOutside &= mask;
    }
    // One plane has every vertex on its outside, so the polygon cannot reach this face's volume
    // and needs no clipping.
    if (allOutside != 0) {
        return false;
    }

    // Clipping works in the shared tables. The sizes are restored at the end so that the next face
    // tests the original polygon.
    const U32 vertexCount = mVertices.size();
    const U32 indexCount = mPolygonIndices.size();
    U32 loopStart = 0;
    U32 loopEnd = indexCount;
    bool clipped = true;
    const U32 straddled = anyOutside & ~allOutside;
    for (U32 k = 0; k < mExtrudedPlanes.size() && clipped; ++k) {
        if (straddled & (1u << k)) {
            clipped = clipPolygonLoop(mVertices, mPolygonIndices, mExtrudedPlanes, k,
                                      face.faceMask, loopStart, loopEnd);
        }
    }

    bool reached = false;
    if (clipped) {
        F32 nearest = 1e30f;
        F32 height = -1e30f;
        Point3F point;
        for (U32 i = loopStart; i < loopEnd; ++i) {
            const Point3F& vertex = mVertices[mPolygonIndices[i]].point;
            F32 d = face.plane.distanceTo(vertex);
            // The side-mask band lets through vertices slightly behind the face; they count as
            // touching at time 0 rather than at a negative time.
            d = d < 0.0f ? 0.0f : d;
            if (d < nearest) {
                nearest = d;
                point = vertex;
            }
            // Only vertices the face passes within the sweep count towards the height, not those
            // reached through the margin alone.
            if (d < face.faceDot && vertex.z > height) {
                height = vertex.z;
            }
        }
        // The margin also admits polygons just beyond the sweep. With faceDot 2 and nearest 2.005
        // the time is 1.0025, which pullBackContactTime lowers by 0.005 to 0.9975. The division is
        // defined because an active face has a faceDot above ActiveFaceDot.
        if (face.faceDot + ContactMargin > nearest) {
            face.contactTime = nearest / face.faceDot;
            face.contactPoint = point;
            face.height = height;
            reached = true;
        }
    }
    mVertices.setSize(vertexCount);
    mPolygonIndices.setSize(indexCount);
    return reached;
}
