// AbstractPolyList: transforms, the facing test and the box emitter shared by every
// collector.
#include "collision/abstractPolyList.h"

#include "math/mathBackend.h"

// Carries object-space geometry into a collector's list space and filters planes by the way they
// face. Applying an object transform combines it with the base transform and prepares the plane
// mapper; points and planes are then mapped with that shared state until it is applied again or
// reset. The box emitter uses the virtual operations alone, so it works with any collector.
const BoxEmitFace BoxEmitFaceTable[6] = {
    {{3, 2, 1, 0}}, // z minimum
    {{7, 4, 5, 6}}, // z maximum
    {{0, 5, 4, 3}}, // y minimum
    {{6, 5, 0, 1}}, // x minimum
    {{7, 6, 1, 2}}, // y maximum
    {{4, 7, 2, 3}}, // x maximum
};

AbstractPolyList::AbstractPolyList()
    : mBaseTransform(false), mObjectTransform(false), mListTransform(false) {
    mPlaneMapper.transform.initIdentityOrZero(false);
    mPlaneMapper.normalMatrix.initIdentityOrZero(false);
    mPlaneMapper.scale.set(0.0f, 0.0f, 0.0f);
    resetTransforms();
}

AbstractPolyList::~AbstractPolyList() {
    mFacingTestOn = false;
}

bool AbstractPolyList::getSurfaceMapping(Matrix44F& mapping, Box3F& box) {
    return false;
}

// With the test off, the plane is not looked up at all. A stored plane is tested as it is, whereas
// acceptsPlane maps its object-space plane first.
bool AbstractPolyList::acceptsPlaneIndex(U32 index) {
    return !mFacingTestOn || faces(planeAt(index));
}

bool AbstractPolyList::acceptsPlane(const Plane3F& plane) {
    return !mFacingTestOn || faces(mapPlane(plane));
}

void AbstractPolyList::resetTransforms() {
    mCurrentObject = nullptr;
    mBaseTransform.initIdentityOrZero(true);
    mListTransform.initIdentityOrZero(true);
    mObjectScale.set(1.0f, 1.0f, 1.0f);
    PlaneMapper::identity(mPlaneMapper);
    mFacingTestOn = false;
}

// Set the base transform before this call: changing it later updates neither the list transform
// nor the plane mapper. The mapper is set last because it takes the new product.
void AbstractPolyList::applyObjectTransform(const Matrix44F& transform, const Point3F& scale) {
    mObjectTransform = transform;
    MathBackend::matrixMultiply(mBaseTransform, transform, mListTransform);
    mObjectScale = scale;
    mPlaneMapper.setTransform(mListTransform, scale);
}

// The direction is compared with list-space normals, so it must be in list space; its length does
// not matter, as only the sign of the dot product counts.
void AbstractPolyList::setFacingDirection(const Point3F& direction) {
    mFacingDirection = direction;
    mFacingTestOn = true;
}

void AbstractPolyList::emitBox(const Box3F& box) {
    const Point3F& lo = box.min;
    const Point3F& hi = box.max;
    const U32 first = appendPoint({lo.x, lo.y, lo.z});
    appendPoint({lo.x, hi.y, lo.z});
    appendPoint({hi.x, hi.y, lo.z});
    appendPoint({hi.x, lo.y, lo.z});
    appendPoint({hi.x, lo.y, hi.z});
    appendPoint({lo.x, lo.y, hi.z});
    appendPoint({lo.x, hi.y, hi.z});
    appendPoint({hi.x, hi.y, hi.z});
    for (U32 face = 0; face < 6; ++face) {
        const U32* corners = BoxEmitFaceTable[face].corners;
        openPolygon(0, face);
        for (U32 corner = 0; corner < 4; ++corner) {
            // Corner numbers are offsets from the first index, which relies on the collector
            // giving the eight points consecutive indices.
            appendVertex(first + corners[corner]);
        }
        usePlaneFromVertices(first + corners[0], first + corners[1], first + corners[2]);
        closePolygon();
    }
}

Point3F AbstractPolyList::toListSpace(const Point3F& point) const {
    Point3F scaled(point.x * mObjectScale.x, point.y * mObjectScale.y, point.z * mObjectScale.z);
    mListTransform.transformPointInPlace(scaled);
    return scaled;
}

Plane3F AbstractPolyList::mapPlane(const Plane3F& plane) const {
    Plane3F mapped;
    mPlaneMapper.mapPlane(plane, mapped);
    return mapped;
}

// Strictly negative: direction (0, 0, -1) accepts normal (0, 0, 1), while a plane seen edge-on
// gives 0 and is rejected.
bool AbstractPolyList::faces(const Plane3F& listPlane) const {
    return mDot(mFacingDirection, listPlane.normal()) < 0.0f;
}
