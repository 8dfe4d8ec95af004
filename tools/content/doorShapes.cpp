// The swinging door: one box mesh with a texture coordinate and normal per face corner, and
// the hinge's keyframes of its "open" sequence.
#include "content/doorShapes.h"

#include <cmath>

namespace DoorShapes {

namespace {

constexpr U32 OpenKeyframes = 5;

// Six faces of four corners each: the face's normal, and its corners counter-clockwise seen
// from outside as (x, y, z) picks from the box (0: min, 1: max).
struct Face {
    Point3F normal;
    U8 corners[4][3];
};

const Face Faces[6] = {
    {{0, -1, 0}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}},
    {{0, 1, 0}, {{1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {1, 1, 1}}},
    {{-1, 0, 0}, {{0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}}},
    {{1, 0, 0}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}},
    {{0, 0, -1}, {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}},
    {{0, 0, 1}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
};

// The panel's texture covers each face once, by its two longest directions.
ShapeFiles::Mesh panelMesh(const Box3F& box) {
    std::vector<Point3F> verts;
    std::vector<Point3F> norms;
    std::vector<Point2F> tverts;
    std::vector<U16> indices;
    const Point3F* bounds[2] = {&box.min, &box.max};
    const Point2F uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const Face& face : Faces) {
        const U16 base = U16(verts.size());
        for (U32 c = 0; c < 4; ++c) {
            const U8* pick = face.corners[c];
            verts.push_back(Point3F((*bounds[pick[0]]).x, (*bounds[pick[1]]).y,
                                    (*bounds[pick[2]]).z));
            norms.push_back(face.normal);
            tverts.push_back(uv[c]);
        }
        // Shapes draw clockwise triangles as their front.
        indices.insert(indices.end(), {base, U16(base + 2), U16(base + 1), base, U16(base + 3),
                                       U16(base + 2)});
    }
    ShapeFiles::Mesh mesh = ShapeFiles::triangleMesh(verts, indices, 0);
    mesh.norms = norms;
    mesh.tverts = tverts;
    mesh.radius = box.extents().length() * 0.5f;
    return mesh;
}

// A turn of angle about z (counter-clockwise seen from above). A shape's quaternion holds
// the turn's inverse: its axis part is the negated axis times sin(angle / 2).
ShortQuat turnAboutZ(F32 radians) {
    ShortQuat q;
    q.z = S16(std::lround(-std::sin(radians * 0.5f) * ShortQuat::FromFloat));
    q.w = S16(std::lround(std::cos(radians * 0.5f) * ShortQuat::FromFloat));
    return q;
}

} // namespace

ShapeFiles::ShapeDescription swingingDoor(const DoorSize& size, const std::string& material) {
    ShapeFiles::ShapeDescription shape;
    const F32 half = size.thickness * 0.5f;
    const Box3F panel(Point3F(0, -half, 0), Point3F(size.width, half, size.height));
    // Closed along +x, open along +y.
    shape.bounds = Box3F(Point3F(-half, -half, 0), Point3F(size.width, size.width, size.height));
    shape.center = shape.bounds.center();
    shape.radius = shape.bounds.extents().length() * 0.5f;
    const S32 hinge = ShapeFiles::addName(shape, "doorHinge");
    const S32 door = ShapeFiles::addName(shape, "door");
    const S32 detail = ShapeFiles::addName(shape, "detail64");
    const S32 open = ShapeFiles::addName(shape, "open");
    shape.nodes.push_back(ShapeFiles::node(hinge, -1));
    shape.objects.push_back(ShapeFiles::object(door, 1, 0, 0));
    shape.subShapes.push_back({0, 0, 0, 1, 1, 0});
    shape.objectStates.push_back({1.0f, 0, 0});
    shape.details.push_back(ShapeFiles::detail(detail, 0, 0, 64.0f));
    shape.meshes.push_back(panelMesh(panel));
    shape.materials.push_back({material});

    TSShape::Sequence opening = ShapeFiles::sequence(open);
    opening.numKeyframes = OpenKeyframes;
    opening.duration = size.openSeconds;
    opening.rotationMatters.set(0);
    opening.baseRotation = S32(shape.rots.size());
    for (U32 k = 0; k < OpenKeyframes; ++k) {
        const F32 quarter = 1.5707963f;
        shape.rots.push_back(turnAboutZ(quarter * F32(k) / F32(OpenKeyframes - 1)));
    }
    shape.sequences.push_back(opening);
    return shape;
}

} // namespace DoorShapes
