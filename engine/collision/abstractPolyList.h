// AbstractPolyList: the interface through which every solid object emits its points,
// planes and polygons to a collector, with the transform and scale that carry object-space
// input into the list's space, the optional facing test and the box emitter.
//
// An emitter appends the points and planes its polygons share, then for each polygon calls
// openPolygon, appendVertex per corner in winding order, one of the three plane operations
// and closePolygon; the collector decides at closing what it keeps.
#pragma once

#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPlaneMapper.h"
#include "math/mPoint.h"
#include "platform/types.h"

class SceneObject;

class AbstractPolyList {
public:
    AbstractPolyList();
    virtual ~AbstractPolyList();

    // ---- Virtual operations, in their fixed order ----
    virtual bool holdsNoPolygons() const = 0;
    // The point in object space; returns its index.
    virtual U32 appendPoint(const Point3F& point) = 0;
    // The plane in object space; returns its index in the plane table.
    virtual U32 appendPlane(const Plane3F& plane) = 0;
    virtual void openPolygon(U32 material, U32 surfaceKey) = 0;
    virtual void usePlaneIndex(U32 index) = 0;
    // The plane in object space.
    virtual void usePlane(const Plane3F& plane) = 0;
    // The plane through three stored points (normal (a - b) x (c - b)).
    virtual void usePlaneFromVertices(U32 a, U32 b, U32 c) = 0;
    virtual void appendVertex(U32 pointIndex) = 0;
    virtual void closePolygon() = 0;
    // False, writing nothing, unless a collector maps surfaces.
    virtual bool getSurfaceMapping(Matrix44F& mapping, Box3F& box);
    // The facing test on a stored plane, and on a plane given in object space.
    virtual bool acceptsPlaneIndex(U32 index);
    virtual bool acceptsPlane(const Plane3F& plane);
    virtual Plane3F planeAt(U32 index) const = 0;

    // Current object none, base and list transform identity, scale (1, 1, 1), identity
    // plane mapping, facing test off; the object transform keeps its value.
    void resetTransforms();
    // list transform = base transform x transform; points are scaled by scale first.
    void applyObjectTransform(const Matrix44F& transform, const Point3F& scale);
    // Turns the facing test on: planes are accepted when they face against direction.
    void setFacingDirection(const Point3F& direction);
    // The box (object space) as eight points and six outward faces, material 0 and the
    // face number as surface key.
    void emitBox(const Box3F& box);

    void setCurrentObject(SceneObject* object) { mCurrentObject = object; }
    SceneObject* currentObject() const { return mCurrentObject; }
    void setBaseTransform(const Matrix44F& transform) { mBaseTransform = transform; }
    const Matrix44F& baseTransform() const { return mBaseTransform; }
    const Matrix44F& objectTransform() const { return mObjectTransform; }
    const Matrix44F& listTransform() const { return mListTransform; }
    const Point3F& objectScale() const { return mObjectScale; }

protected:
    // An object-space point scaled and carried into list space.
    Point3F toListSpace(const Point3F& point) const;
    // An object-space plane carried into list space.
    Plane3F mapPlane(const Plane3F& plane) const;
    // The facing test on a plane already in list space.
    bool faces(const Plane3F& listPlane) const;

    SceneObject* mCurrentObject = nullptr;
    Matrix44F mBaseTransform;
    Matrix44F mObjectTransform;
    Matrix44F mListTransform;
    Point3F mObjectScale;
    PlaneMapper mPlaneMapper;
    bool mFacingTestOn = false;
    Point3F mFacingDirection;
};

// The four corners of each face of an emitted box, numbered as emitBox appends them; the
// plane through the first three faces out of the box.
struct BoxEmitFace {
    U32 corners[4];
};
extern const BoxEmitFace BoxEmitFaceTable[6];
