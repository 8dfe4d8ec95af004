// Mapping planes through a transform and a scale.
#include "math/mPlaneMapper.h"

#include "math/mathBackend.h"

// Maps a plane by carrying one of its points and its normal separately and rebuilding d from both,
// with setTransform keeping normalMatrix in step with the transform and scale.
PlaneMapper::PlaneMapper() : transform(false), scale(0.0f, 0.0f, 0.0f), normalMatrix(false) {
    setTransform(Matrix44F(true), Point3F(1.0f, 1.0f, 1.0f));
}

void PlaneMapper::setTransform(const Matrix44F& matrix, const Point3F& newScale) {
    transform = matrix;
    scale = newScale;
    Matrix44F scaling(true);
    scaling(0, 0) = newScale.x;
    scaling(1, 1) = newScale.y;
    scaling(2, 2) = newScale.z;
    MathBackend::matrixMultiply(matrix, scaling, normalMatrix);
    // Uneven scale would tilt a normal carried like a point: a scale of (2, 1, 1) alone needs the
    // factors 0.5, 1 and 1.
    MathBackend::matrixTranspose(normalMatrix);
    MathBackend::matrixInverse(normalMatrix);
}

void PlaneMapper::mapPlane(const Plane3F& in, Plane3F& out) const {
    const Point3F normal = in.normal();
    // This point is on the plane only if in's normal has unit length.
    Point3F point = normal * -in.d;
    point.set(point.x * scale.x, point.y * scale.y, point.z * scale.z);
    transform.transformPointInPlace(point);
    Point3F mappedNormal;
    normalMatrix.rotateVectorTo(normal, mappedNormal);
    MathBackend::point3FNormalize(mappedNormal);
    out.setNormal(mappedNormal);
    out.d = -mDot(mappedNormal, point);
}

void PlaneMapper::identity(PlaneMapper& out) {
    static const PlaneMapper identityMapper;
    out = identityMapper;
}
