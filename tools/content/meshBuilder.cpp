// The prop mesh builder: solids with their texture coordinates and normals, and prop shapes.
#include "content/meshBuilder.h"

#include "math/mMathFn.h"

#include <algorithm>
#include <cmath>

namespace MeshBuilder {

namespace {

// Builds textured solids from boxes, cylinders and cones and assembles them into meshes and whole
// prop shapes. Positions, texture coordinates and normals grow together, one entry per vertex, and
// the returned 16-bit index is what the triangles use. Solids are merged by shifting indices, one
// draw primitive per surface, and each detail level becomes one mesh. Bounds and radii are
// computed last, from the finished vertices. A merged solid can address at most 65536 vertices.
U16 addVertex(Solid& solid, const Point3F& point, const Point2F& uv, const Point3F& normal) {
    solid.verts.push_back(point);
    solid.tverts.push_back(uv);
    solid.norms.push_back(normal);
    return U16(solid.verts.size() - 1);
}

// The triangle a, b, c given counter-clockwise as seen from outside.
void addTriangle(Solid& solid, U16 a, U16 b, U16 c) {
    // Exchanging the last two corners stores the triangle clockwise from outside, so callers can
    // think in counter-clockwise order throughout.
    solid.indices.insert(solid.indices.end(), {a, c, b});
}

// A face of the box: its outward normal and the two axes that span it, u x v = normal.
struct BoxFace {
    Point3F normal;
    Point3F u;
    Point3F v;
};
const BoxFace BoxFaces[6] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
};

F32 dot(const Point3F& a, const Point3F& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The point on the ring of the angle step i of sides.
Point3F ringPoint(const Point3F& centre, F32 radius, U32 i, U32 sides) {
    // Step 0 lies on +x and the angle grows towards +y: with 4 sides, step 1 is at 90 degrees.
    // Step i = sides comes back to the start, which the side walls rely on.
    const F64 angle = degreesToRadians(360.0 * F64(i) / F64(sides));
    return centre + Point3F(F32(std::cos(angle)) * radius, F32(std::sin(angle)) * radius, 0.0f);
}

// A disc facing up or down, its texture laid flat.
void addDisc(Solid& solid, const Point3F& centre, F32 radius, U32 sides, bool up, F32 repeats) {
    const Point3F normal(0, 0, up ? 1.0f : -1.0f);
    // Coordinates come from the position itself and not from the distance to the centre, so the
    // texture does not move with the disc.
    auto flat = [&](const Point3F& p) { return Point2F(p.x * repeats, p.y * repeats); };
    const U16 middle = addVertex(solid, centre, flat(centre), normal);
    const U16 first = U16(solid.verts.size());
    for (U32 i = 0; i < sides; ++i) {
        const Point3F p = ringPoint(centre, radius, i, sides);
        addVertex(solid, p, flat(p), normal);
    }
    for (U32 i = 0; i < sides; ++i) {
        const U16 a = U16(first + i);
        // The modulo closes the fan on the first rim vertex. No seam vertex is needed, because
        // flat coordinates agree there.
        const U16 b = U16(first + (i + 1) % sides);
        // Counter-clockwise seen from above is increasing angle.
        if (up) {
            addTriangle(solid, middle, a, b);
        } else {
            addTriangle(solid, middle, b, a);
        }
    }
}

void growBounds(Box3F& bounds, bool& any, const std::vector<Point3F>& points) {
    for (const Point3F& p : points) {
        // The first point seeds the box, so its former contents do not count. The flag belongs to
        // the caller and can carry over several lists; an empty list leaves both untouched.
        if (!any) {
            bounds = Box3F(p, p);
            any = true;
        }
        bounds.growToIncludePoint(p);
    }
}

} // namespace

Solid box(const Box3F& box, F32 repeatsPerUnit) {
    Solid solid;
    const Point3F centre = box.center();
    const Point3F half = box.extents() * 0.5f;
    // Each face gets four vertices of its own, 24 in all, since a corner needs a different normal
    // on each of its three faces.
    for (const BoxFace& face : BoxFaces) {
        const Point3F middle = centre + Point3F(face.normal.x * half.x, face.normal.y * half.y,
                                                face.normal.z * half.z);
        // Half the box's size along the axis. The absolute value is needed because some axes are
        // negative, and a negative length would turn u round and flip the winding.
        const Point3F u = face.u * std::fabs(dot(face.u, half));
        const Point3F v = face.v * std::fabs(dot(face.v, half));
        const F32 width = 2.0f * std::fabs(dot(face.u, half)) * repeatsPerUnit;
        const F32 height = 2.0f * std::fabs(dot(face.v, half)) * repeatsPerUnit;
        // Texture v is largest at the lower edge and 0 at the upper. For a 2 x 4 x 6 box with one
        // repeat per unit, the +x face runs 4 across and 6 down.
        const U16 a = addVertex(solid, middle - u - v, Point2F(0, height), face.normal);
        const U16 b = addVertex(solid, middle + u - v, Point2F(width, height), face.normal);
        const U16 c = addVertex(solid, middle + u + v, Point2F(width, 0), face.normal);
        const U16 d = addVertex(solid, middle - u + v, Point2F(0, 0), face.normal);
        addTriangle(solid, a, b, c);
        addTriangle(solid, a, c, d);
    }
    return solid;
}

Solid cylinder(const Point3F& base, F32 radius, F32 height, U32 sides, F32 repeatsPerUnit) {
    Solid solid;
    // Fewer than three sides enclose no volume, so the number is raised.
    sides = std::max<U32>(sides, 3);
    // The circumference in texture repeats, so the image keeps its scale when the radius changes.
    const F32 around = 2.0f * 3.14159265f * radius * repeatsPerUnit;
    const Point3F up(0, 0, height);
    const U16 first = U16(solid.verts.size());
    // One more column than sides: the texture's seam needs its own vertices.
    for (U32 i = 0; i <= sides; ++i) {
        const Point3F p = ringPoint(base, radius, i, sides);
        Point3F normal = p - base;
        normal.normalizeIfLong();
        // At the last column u is the full circumference although the position is that of column
        // 0; reusing column 0 would squeeze the whole texture backwards into the last side.
        const F32 u = around * F32(i) / F32(sides);
        addVertex(solid, p, Point2F(u, height * repeatsPerUnit), normal);
        addVertex(solid, p + up, Point2F(u, 0), normal);
    }
    for (U32 i = 0; i < sides; ++i) {
        // Columns are stored bottom then top, so a + 2 and a + 3 are the next column. Side 1
        // starts at vertex 2 and gives 2, 4, 5 and 2, 5, 3.
        const U16 a = U16(first + 2 * i);
        addTriangle(solid, a, U16(a + 2), U16(a + 3));
        addTriangle(solid, a, U16(a + 3), U16(a + 1));
    }
    // The discs bring their own rim vertices, so the edge between wall and cap stays sharp.
    addDisc(solid, base + up, radius, sides, true, repeatsPerUnit);
    addDisc(solid, base, radius, sides, false, repeatsPerUnit);
    return solid;
}

Solid cone(const Point3F& base, F32 radius, F32 height, U32 sides, F32 repeatsPerUnit) {
    Solid solid;
    sides = std::max<U32>(sides, 3);
    const F32 around = 2.0f * 3.14159265f * radius * repeatsPerUnit;
    // Length of the slope in texture repeats: radius 3 and height 4 give 5 units.
    const F32 slant = std::sqrt(radius * radius + height * height) * repeatsPerUnit;
    const Point3F apex = base + Point3F(0, 0, height);
    for (U32 i = 0; i < sides; ++i) {
        const Point3F p = ringPoint(base, radius, i, sides);
        const Point3F q = ringPoint(base, radius, i + 1, sides);
        auto sideNormal = [&](const Point3F& at) {
            Point3F out = at - base;
            out.normalizeIfLong();
            // Perpendicular to the slope: the outward part is scaled by the height, the upward
            // part by the radius. Radius 3 and height 4 give (4, 0, 3) at angle 0, or (0.8, 0,
            // 0.6) once normalized.
            Point3F n(out.x * height, out.y * height, radius);
            n.normalizeIfLong();
            return n;
        };
        const Point3F middle = (p + q) * 0.5f;
        const U16 a =
            addVertex(solid, p, Point2F(around * F32(i) / F32(sides), slant), sideNormal(p));
        const U16 b =
            addVertex(solid, q, Point2F(around * F32(i + 1) / F32(sides), slant), sideNormal(q));
        // Every side has its own apex vertex, because the point belongs to all sides but needs the
        // normal and u of the middle of each.
        const U16 c = addVertex(solid, apex, Point2F(around * (F32(i) + 0.5f) / F32(sides), 0),
                                sideNormal(middle));
        addTriangle(solid, a, b, c);
    }
    addDisc(solid, base, radius, sides, false, repeatsPerUnit);
    return solid;
}

void append(Solid& into, const Solid& more) {
    // Taken before the vertices are added. With 24 vertices present, index 3 of the new solid
    // becomes 27. The two arguments must be different solids, as a vector cannot insert a range of
    // itself.
    const U16 offset = U16(into.verts.size());
    into.verts.insert(into.verts.end(), more.verts.begin(), more.verts.end());
    into.tverts.insert(into.tverts.end(), more.tverts.begin(), more.tverts.end());
    into.norms.insert(into.norms.end(), more.norms.begin(), more.norms.end());
    for (U16 index : more.indices) {
        into.indices.push_back(U16(index + offset));
    }
}

ShapeFiles::Mesh surfaceMesh(const std::vector<Surface>& surfaces) {
    ShapeFiles::Mesh mesh;
    Solid all;
    for (const Surface& surface : surfaces) {
        MeshPrimitive primitive;
        // The start is the index count before this surface is appended: two boxes of 36 indices
        // start at 0 and 36.
        primitive.start = U32(all.indices.size());
        primitive.numElements = U32(surface.solid.indices.size());
        // One field holds both the material index and the primitive type.
        primitive.matIndex = surface.material | MeshPrimitive::Triangles;
        mesh.primitives.push_back(primitive);
        append(all, surface.solid);
    }
    mesh.verts = all.verts;
    mesh.tverts = all.tverts;
    mesh.norms = all.norms;
    mesh.indices = all.indices;
    // All vertices belong to a single frame.
    mesh.vertsPerFrame = S32(all.verts.size());
    bool any = false;
    growBounds(mesh.bounds, any, mesh.verts);
    mesh.center = mesh.bounds.center();
    for (const Point3F& v : mesh.verts) {
        // Measured from the middle of the bounds, not from the origin of the mesh.
        mesh.radius = std::max(mesh.radius, (v - mesh.center).length());
    }
    return mesh;
}

namespace {

void setShapeBounds(ShapeFiles::ShapeDescription& shape, const std::vector<Point3F>& points) {
    bool any = false;
    growBounds(shape.bounds, any, points);
    shape.center = shape.bounds.center();
    shape.radius = 0.0f;
    shape.tubeRadius = 0.0f;
    for (const Point3F& p : points) {
        const Point3F d = p - shape.center;
        shape.radius = std::max(shape.radius, d.length());
        // The tube radius ignores height: an offset of (3, 4, 12) counts 13 for the sphere and 5
        // for the tube.
        shape.tubeRadius = std::max(shape.tubeRadius, std::sqrt(d.x * d.x + d.y * d.y));
    }
}

} // namespace

ShapeFiles::ShapeDescription propShape(const Prop& prop) {
    using namespace ShapeFiles;
    ShapeDescription shape;
    shape.nodes.push_back(node(addName(shape, "root"), -1));
    const S32 levels = S32(prop.details.size());
    // The body has one mesh per detail level starting at mesh 0, so the level meshes must be
    // pushed first and in the same order.
    shape.objects.push_back(object(addName(shape, "body"), levels, 0, 0));
    shape.objectStates.push_back({1.0f, 0, 0});
    std::vector<Point3F> visible;
    for (S32 k = 0; k < levels; ++k) {
        const PropDetail& level = prop.details[k];
        // The size is cut to a whole number for the name, so 64.5 gives "detail64".
        const S32 name = addName(shape, "detail" + std::to_string(S32(level.size)));
        shape.details.push_back(detail(name, 0, k, level.size));
        shape.meshes.push_back(surfaceMesh(level.surfaces));
        visible.insert(visible.end(), shape.meshes.back().verts.begin(),
                       shape.meshes.back().verts.end());
    }
    shape.subShapes.push_back({0, 0, 0, 1, 1, 0});
    // The last level counts as the smallest, so prop.details must run from largest to smallest. It
    // is set before the collision detail joins the list.
    shape.smallestVisibleDL = levels - 1;
    shape.smallestVisibleSize = 1;
    if (!prop.collision.indices.empty()) {
        const S32 hull = addName(shape, "collision");
        // The mesh count is read before the collision mesh is pushed and so is that mesh's index.
        shape.objects.push_back(object(hull, 1, S32(shape.meshes.size()), -1));
        shape.objectStates.push_back({1.0f, 0, 0});
        shape.meshes.push_back(surfaceMesh({{0, prop.collision}}));
        shape.subShapes.push_back({1, 1, 0, 0, 1, 0});
        // Belongs to sub-shape 1; the negative size sets it apart from the levels chosen by size.
        shape.details.push_back(detail(addName(shape, "Collision-1"), 1, 0, -1.0f));
        // The collision solid counts towards the shape's bounds too, since it may reach beyond the
        // drawn meshes.
        visible.insert(visible.end(), prop.collision.verts.begin(), prop.collision.verts.end());
    }
    setShapeBounds(shape, visible);
    shape.materials = prop.materials;
    return shape;
}

} // namespace MeshBuilder
