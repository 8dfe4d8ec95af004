// PlaneHull: a convex hull as its corner points, its outward planes and its edges, each
// edge naming the two faces it borders and its two end points. Built from a transformed
// box for swept collision, trigger volumes and physical zones.
#pragma once

#include "core/vector.h"
#include "math/mColor.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint.h"
#include "platform/types.h"

class PlaneHull {
public:
    struct Edge {
        U32 face[2];
        U32 vertex[2];
    };

    PlaneHull() = default;

    // Eight points, six planes and twelve edges. Points: 0 at the transformed minimum, then
    // around the bottom (1 +y, 2 +x+y, 3 +x), the same four raised by the box height as
    // 4..7. Planes: the side faces in ring order (0 -x, 1 +y, 2 +x, 3 -y), 4 the bottom and
    // 5 the top. Edges 3i..3i+2 for side face i: its bottom edge, its top edge and its
    // vertical edge shared with the face before it.
    void buildFromTransformedBox(const Matrix44F& transform, const Box3F& box);

    // Every edge as a line in edgeColor, and each plane's normal as a line of length 0.2
    // from the mean of its edges' end points in normalColor.
    void debugDraw(const ColorF& edgeColor, const ColorF& normalColor) const;
    // The quadrilateral each edge of a face leading along sweep covers during the sweep,
    // in grey; for time at most 1 also that edge moved by time x sweep, in dark yellow.
    void drawSwept(const Point3F& sweep, F32 time) const;

    // Whether the edge borders a face whose normal has a positive dot with direction.
    bool edgeLeads(const Edge& edge, const Point3F& direction) const;

    Vector<Point3F> points;
    Vector<Plane3F> planes;
    Vector<Edge> edges;
};
