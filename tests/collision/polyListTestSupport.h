// Helpers of the polygon-list tests: emitting polygons given by their corners, planes
// through a point, and reading a kept polygon's corners back.
#pragma once

#include "collision/abstractPolyList.h"
#include "collision/clippedPolyList.h"

#include <gtest/gtest.h>

#include <vector>

namespace PolyListTest {

// Emits one polygon of the given corners (object space), its plane through the first
// three.
inline void emitPolygon(AbstractPolyList& list, const std::vector<Point3F>& corners,
                        U32 material = 0, U32 surfaceKey = 0) {
    std::vector<U32> indices;
    for (const Point3F& corner : corners) {
        indices.push_back(list.appendPoint(corner));
    }
    list.openPolygon(material, surfaceKey);
    for (U32 index : indices) {
        list.appendVertex(index);
    }
    list.usePlaneFromVertices(indices[0], indices[1], indices[2]);
    list.closePolygon();
}

// The plane with the given normal through point: outside is where the normal points.
inline Plane3F planeThrough(const Point3F& point, const Point3F& normal) {
    return Plane3F(normal.x, normal.y, normal.z, -mDot(normal, point));
}

// The corners of kept polygon p.
inline std::vector<Point3F> cornersOf(const ClippedPolyList& list, U32 p) {
    std::vector<Point3F> corners;
    const PolyListPolygon& polygon = list.polygons()[p];
    for (U32 i = 0; i < polygon.vertexCount; ++i) {
        corners.push_back(list.vertices()[list.indices()[polygon.vertexStart + i]].point);
    }
    return corners;
}

inline void expectNear(const Point3F& actual, const Point3F& expected, F32 tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace PolyListTest
