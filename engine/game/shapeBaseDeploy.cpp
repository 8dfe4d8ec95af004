// The two deploy helpers scripts call on a ShapeBaseData when placing an object: whether the
// shape fits at a transform without meeting interiors or static shapes, and the transform
// that stands a shape on a surface.
#include "game/shapeBaseData.h"

#include "collision/earlyOutPolyList.h"
#include "console/consoleFunctions.h"
#include "math/mathBackend.h"
#include "math/mathFunctionText.h"
#include "math/mathUtils.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "ts/tsShape.h"

namespace {

constexpr U32 DeployBlockers = InteriorObjectType | StaticShapeObjectType;
// The box tested is the shape's, shrunk about its centre so touching neighbours still fit.
constexpr F32 DeployBoxShrink = 0.9f;

Box3F shrunkBounds(const Box3F& bounds) {
    const Point3F centre = (bounds.min + bounds.max) * 0.5f;
    const Point3F half = (bounds.max - bounds.min) * (0.5f * DeployBoxShrink);
    return Box3F(centre - half, centre + half);
}

} // namespace

bool ShapeBaseData::checkDeployPos(const Matrix44F& transform) const {
    const TSShape* loaded = shape();
    if (!loaded) {
        return false;
    }
    const Box3F box = shrunkBounds(loaded->bounds);
    // The box's faces, facing out: -x, +y, +x, -y, -z, +z.
    const Plane3F faces[6] = {
        Plane3F(-1.0f, 0.0f, 0.0f, box.min.x), Plane3F(0.0f, 1.0f, 0.0f, -box.max.y),
        Plane3F(1.0f, 0.0f, 0.0f, -box.max.x), Plane3F(0.0f, -1.0f, 0.0f, box.min.y),
        Plane3F(0.0f, 0.0f, -1.0f, box.min.z), Plane3F(0.0f, 0.0f, 1.0f, -box.max.z),
    };
    EarlyOutPolyList list;
    const Point3F unitScale(1.0f, 1.0f, 1.0f);
    for (const Plane3F& face : faces) {
        Plane3F world;
        mMapPlaneByTransform(transform, unitScale, face, world);
        list.addClipPlane(world);
    }
    Box3F worldBox = box;
    MathBackend::transformBox(transform, worldBox.min, worldBox.max);
    return !Container::serverContainer().gatherPolygons(worldBox, DeployBlockers, &list, nullptr,
                                                        nullptr);
}

Matrix44F ShapeBaseData::deployTransform(const Point3F& position, const Point3F& normal) {
    Point3F up = normal;
    up.normalize();
    const bool mostlyVertical = std::fabs(up.z) > std::fabs(up.x) &&
                                std::fabs(up.z) > std::fabs(up.y);
    const Point3F reference = mostlyVertical ? Point3F(0.0f, 1.0f, 0.0f)
                                             : Point3F(0.0f, 0.0f, 1.0f);
    Point3F right;
    mCrossProduct(reference, up, right);
    // Unit axes keep the matrix a pure rotation for normals off the axes.
    right.normalize();
    Point3F forward;
    mCrossProduct(up, right, forward);
    Matrix44F transform(true);
    transform.setColumn(0, right);
    transform.setColumn(1, forward);
    transform.setColumn(2, up);
    transform.setColumn(3, position);
    return transform;
}

ConsoleMethod(ShapeBaseData, checkDeployPos, bool, 3, 3, "(transform)") {
    return object->checkDeployPos(MathText::readTransform(argv[2]));
}

ConsoleMethod(ShapeBaseData, getDeployTransform, const char*, 4, 4, "(position, normal)") {
    return MathText::transformText(ShapeBaseData::deployTransform(
        MathText::readPoint3F(argv[2]), MathText::readPoint3F(argv[3])));
}
