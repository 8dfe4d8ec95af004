// The media part's shapes: the panel behind the media screen, the radio's speaker and the
// game station's cabinet. Each is one textured box, its front (the side facing -y) in a
// material of its own, and the same box again as its collision mesh.
#include "mediaContent.h"

#include "content/shapeFiles.h"

#include <cmath>
#include <string>

namespace {

// A mesh type the shape reader takes as an empty slot.
constexpr U32 NullMeshType = 4;

struct BoxFace {
    // right x up = normal, so that the corners run clockwise seen from outside
    Point3F normal, right, up;
};

const BoxFace Faces[] = {
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, // the front first
    {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},  {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
};

F32 along(const Point3F& axis, const Point3F& halfSize) {
    return std::fabs(axis.x) * halfSize.x + std::fabs(axis.y) * halfSize.y +
           std::fabs(axis.z) * halfSize.z;
}

// Four corners a face, each face's picture filling it (v = 0 at its top); the front face's
// triangles in material 1, the others' in material 0.
ShapeFiles::Mesh boxMesh(const Box3F& box) {
    const Point3F centre = box.center();
    const Point3F half = (box.max - box.min) * 0.5f;
    ShapeFiles::Mesh mesh;
    const F32 corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const Point2F tverts[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const BoxFace& face : Faces) {
        const U16 first = U16(mesh.verts.size());
        const Point3F middle = centre + face.normal * along(face.normal, half);
        for (U32 c = 0; c < 4; ++c) {
            mesh.verts.push_back(middle + face.right * (corners[c][0] * along(face.right, half)) +
                                 face.up * (corners[c][1] * along(face.up, half)));
            mesh.norms.push_back(face.normal);
            mesh.tverts.push_back(tverts[c]);
        }
        for (U16 corner : {0, 2, 1, 0, 3, 2}) {
            mesh.indices.push_back(U16(first + corner));
        }
    }
    MeshPrimitive front;
    front.start = 0;
    front.numElements = 6;
    front.matIndex = 1 | MeshPrimitive::Triangles;
    MeshPrimitive sides;
    sides.start = 6;
    sides.numElements = U32(mesh.indices.size() - 6);
    sides.matIndex = 0 | MeshPrimitive::Triangles;
    mesh.primitives = {front, sides};
    mesh.vertsPerFrame = S32(mesh.verts.size());
    mesh.bounds = box;
    mesh.center = centre;
    mesh.radius = half.length();
    return mesh;
}

// One node; the object named as the shape drawn at "detail2", the object "Col-1" collided
// with at "Collision-1", both of the same box; the materials "<name>Side" and "<name>Front"
// lie beside the shape.
ShapeFiles::ShapeDescription boxShape(const std::string& name, const Box3F& box) {
    ShapeFiles::ShapeDescription shape;
    shape.bounds = box;
    shape.center = box.center();
    shape.radius = ((box.max - box.min) * 0.5f).length();
    shape.tubeRadius = shape.radius;
    const S32 root = ShapeFiles::addName(shape, "root");
    shape.nodes.push_back(ShapeFiles::node(root, -1));
    // Each object has a mesh slot per detail; the empty slots hold null meshes.
    ShapeFiles::Mesh none;
    none.type = NullMeshType;
    shape.objects.push_back(ShapeFiles::object(ShapeFiles::addName(shape, name), 2, 0, 0));
    shape.objects.push_back(ShapeFiles::object(ShapeFiles::addName(shape, "Col-1"), 2, 2, 0));
    shape.meshes = {boxMesh(box), none, none, boxMesh(box)};
    shape.subShapes.push_back({0, 0, 0, 1, 2, 0});
    shape.objectStates.assign(2, {1.0f, 0, 0});
    shape.details.push_back(ShapeFiles::detail(ShapeFiles::addName(shape, "detail2"), 0, 0, 2.0f));
    shape.details.push_back(
        ShapeFiles::detail(ShapeFiles::addName(shape, "Collision-1"), 0, 1, -1.0f));
    shape.materials.push_back({name + "Side"});
    shape.materials.push_back({name + "Front"});
    return shape;
}

bool writeShape(SampleOutput& out, const std::string& name, const Box3F& box) {
    return out.writeFile("common/art/shapes/" + name + ".dts",
                         ShapeFiles::buildShapeFile(boxShape(name, box)));
}

} // namespace

// The panel stands behind the screen's plane (y = 0) and reaches the ground; the speaker and
// the station stand on the ground, their fronts at -y.
bool writeMediaShapes(SampleOutput& out) {
    return writeShape(out, "mediaScreenFrame",
                      Box3F(Point3F(-2.3f, 0.02f, 0.0f), Point3F(2.3f, 0.3f, 4.3f))) &&
           writeShape(out, "radioSpeaker",
                      Box3F(Point3F(-0.35f, -0.3f, 0.0f), Point3F(0.35f, 0.3f, 1.1f))) &&
           writeShape(out, "gameStation",
                      Box3F(Point3F(-1.2f, -0.4f, 0.0f), Point3F(1.2f, 0.4f, 2.9f)));
}
