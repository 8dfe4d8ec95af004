// ExtrudedPolyList: a collector that sweeps a convex hull along a displacement and records
// in a caller's ContactList the earliest polygons the swept hull touches, with the contact
// point, normal, object and material.
//
// Each hull face leading the motion becomes a prism bounded by plane pairs: the face plane
// (behind the start) and one plane per bordering edge, running along the sweep. Every
// stored vertex carries, per pair, the bit of the plane side it lies on; a polygon is
// clipped to a face's prism and the nearest clipped vertex along the face normal gives the
// time at which that face reaches it.
#pragma once

#include "collision/abstractPolyList.h"
#include "collision/contactList.h"
#include "collision/planeHull.h"
#include "collision/polygonClipTables.h"
#include "core/vector.h"

class ExtrudedPolyList : public AbstractPolyList {
public:
    // The masks are 32 bits wide: at most 16 plane pairs per sweep.
    static constexpr U32 MaxPlanePairs = 16;

    struct ExtrudedFace {
        bool active = false;
        Plane3F plane;
        F32 faceDot = 0.0f;
        // The side bits that put a vertex outside this face's prism.
        U32 faceMask = 0;
        F32 polygonDot = 0.0f;
        F32 timeMargin = 0.0f;
        F32 contactTime = 0.0f;
        Point3F contactPoint;
        F32 height = 0.0f;
    };

    ExtrudedPolyList();

    bool holdsNoPolygons() const override;
    U32 appendPoint(const Point3F& point) override;
    U32 appendPlane(const Plane3F& plane) override;
    void openPolygon(U32 material, U32 surfaceKey) override;
    void usePlaneIndex(U32 index) override;
    void usePlane(const Plane3F& plane) override;
    void usePlaneFromVertices(U32 a, U32 b, U32 c) override;
    void appendVertex(U32 pointIndex) override;
    void closePolygon() override;
    Plane3F planeAt(U32 index) const override;

    // Builds the faces and plane pairs of hull swept by sweep and empties the vertex,
    // index and plane tables. A hull needing more than 16 plane pairs is refused with an
    // error line and sweeps with no active face; false then.
    bool sweepPolyhedron(const PlaneHull& hull, const Point3F& sweep);
    // A velocity that is nearly zero turns the facing test off; any other becomes the
    // facing direction, so emitters may skip polygons facing along the motion.
    void setSweepVelocity(const Point3F& velocity);
    // The list receives the results, emptied with time 2.0.
    void attachContactList(ContactList* list);
    // Moves a hit's time back by the margin that keeps the hull 0.01 off the polygon,
    // within [0, 1].
    void pullBackContactTime();
    // Each contact as a yellow line from its point along its normal.
    void drawContacts() const;

    const Vector<ExtrudedFace>& faces() const { return mFaces; }
    const Vector<Plane3F>& extrudedPlanes() const { return mExtrudedPlanes; }
    const Vector<ClipVertex>& vertices() const { return mVertices; }
    const Point3F& velocity() const { return mVelocity; }
    const Point3F& velocityDirection() const { return mVelocityDirection; }
    F32 timeMargin() const { return mTimeMargin; }

private:
    // The side bits of a list-space point.
    U32 sideMask(const Point3F& point) const;
    void appendPlanePair(const Plane3F& first, const Plane3F& second);
    // Clips the open polygon to the face's prism; true, with the face's contact time, point
    // and height, when the face reaches it within the sweep. The tables are restored.
    bool testFace(ExtrudedFace& face);
    // Takes a face's hit into the contact list.
    void recordContact(const ExtrudedFace& face, U32 faceIndex, const Point3F& normal);

    Vector<ClipVertex> mVertices;
    Vector<U32> mPolygonIndices;
    Vector<ExtrudedFace> mFaces;
    Vector<Plane3F> mExtrudedPlanes;
    Point3F mVelocity;
    Point3F mVelocityDirection;
    F32 mTimeMargin = 0.0f;
    Plane3F mPolygonPlane;
    SceneObject* mPolygonObject = nullptr;
    U32 mPolygonMaterial = 0;
    ContactList* mContactList = nullptr;
    Vector<Plane3F> mPlaneTable;
};
