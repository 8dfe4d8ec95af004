// PlaneMapper: carries planes from an object's space into another space under a transform
// and a per-axis scale.
#pragma once

#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint.h"

struct PlaneMapper {
    Matrix44F transform;
    Point3F scale;
    // The inverse of the transpose of transform x diag(scale): it carries normals.
    Matrix44F normalMatrix;

    // The identity transform with a scale of (1, 1, 1).
    PlaneMapper();

    void setTransform(const Matrix44F& matrix, const Point3F& newScale);
    // out = in scaled, then transformed; out's normal has unit length.
    void mapPlane(const Plane3F& in, Plane3F& out) const;

    // Copies the process-wide identity mapper, built on first use.
    static void identity(PlaneMapper& out);
};
