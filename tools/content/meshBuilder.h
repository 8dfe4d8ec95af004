// Simple solids for prop shapes (boxes, cylinders, cones) as triangle lists with texture
// coordinates and normals, and a prop shape assembled from them: one node, one visible object
// at several detail levels and one convex collision mesh ("Collision-1").
#pragma once

#include "content/shapeFiles.h"
#include "math/mBox.h"
#include "math/mPoint.h"
#include "platform/types.h"

#include <string>
#include <vector>

namespace MeshBuilder {

// Triangles wound clockwise as seen from outside, the side the engine draws.
struct Solid {
    std::vector<Point3F> verts;
    std::vector<Point2F> tverts;
    std::vector<Point3F> norms;
    std::vector<U16> indices;
};

// Texture coordinates advance by repeatsPerUnit for every world unit along a surface.
Solid box(const Box3F& box, F32 repeatsPerUnit);
// Upright about z from base; sides at least 3. Closed at both ends.
Solid cylinder(const Point3F& base, F32 radius, F32 height, U32 sides, F32 repeatsPerUnit);
// Upright from its base disc (closed) to the apex at base + (0, 0, height).
Solid cone(const Point3F& base, F32 radius, F32 height, U32 sides, F32 repeatsPerUnit);
// Appends the triangles of more to into.
void append(Solid& into, const Solid& more);

// The solid drawn in one material: one triangle-list primitive of a mesh.
struct Surface {
    U32 material = 0;
    Solid solid;
};
// A standard mesh of the surfaces, one primitive each, with its bounds.
ShapeFiles::Mesh surfaceMesh(const std::vector<Surface>& surfaces);

struct PropDetail {
    F32 size = 0.0f; // the projected size in pixels from which the level is drawn
    std::vector<Surface> surfaces;
};

struct Prop {
    std::vector<ShapeFiles::Material> materials;
    std::vector<PropDetail> details; // finest first
    Solid collision;                 // one convex hull; empty: the prop does not collide
};

// The prop as a shape: node "root", object "body" with one mesh per detail ("detail<size>"),
// and, with a collision hull, object "collision" drawn by the detail "Collision-1".
ShapeFiles::ShapeDescription propShape(const Prop& prop);

} // namespace MeshBuilder
