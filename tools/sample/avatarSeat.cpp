// The sample world's seat: a solid bench 0.5 high for one, its front facing +y, and the small
// plate that shows its seat marker in the world editor. An avatar seated on it stands 0.55
// in front of the bench's centre, where the mission puts the marker.
#include "avatarContent.h"

#include "content/shapeFiles.h"
#include "math/mColor.h"

#include <vector>

namespace AvatarContent {

namespace {

const std::string SeatFolder = "common/art/shapes/seat/";

const AvatarParts::Skeleton& seatSkeleton() {
    static const AvatarParts::Skeleton bones = {{"seat", -1, {0, 0, 0}}};
    return bones;
}

// The shape of one object named name on one node, solid within the boxes, and its picture
// of one colour.
bool writeProp(SampleOutput& out, const std::string& name, const AvatarParts::SkinBuilder& mesh,
               const Box3F& bounds, const ColorI& colour, const std::vector<Box3F>& solid = {}) {
    ShapeFiles::ShapeDescription shape =
        AvatarParts::partShape(seatSkeleton(), bounds, name, mesh.buildRigid(), {name}, 0);
    AvatarParts::addCollisionBoxes(shape, seatSkeleton(), solid);
    return out.writeFile(SeatFolder + name + ".dts", ShapeFiles::buildShapeFile(shape)) &&
           writeSolidPicture(out, SeatFolder + name + ".png", colour.red, colour.green,
                             colour.blue);
}

bool writeBench(SampleOutput& out) {
    AvatarParts::SkinBuilder mesh(seatSkeleton());
    mesh.addBox("seat", {-0.6f, -0.2f, 0.42f}, {0.6f, 0.2f, 0.5f}, 0);
    mesh.addBox("seat", {-0.6f, -0.2f, 0.5f}, {0.6f, -0.15f, 1.0f}, 0);
    for (F32 x : {-0.55f, 0.5f}) {
        for (F32 y : {-0.18f, 0.13f}) {
            mesh.addBox("seat", {x, y, 0.0f}, {x + 0.05f, y + 0.05f, 0.42f}, 0);
        }
    }
    // Solid as the seat with its legs and as the back: nobody walks through the bench.
    return writeProp(out, "seat", mesh, Box3F(Point3F(-0.6f, -0.2f, 0), Point3F(0.6f, 0.2f, 1)),
                     ColorI(150, 100, 60),
                     {Box3F(Point3F(-0.6f, -0.2f, 0.0f), Point3F(0.6f, 0.2f, 0.5f)),
                      Box3F(Point3F(-0.6f, -0.2f, 0.5f), Point3F(0.6f, -0.15f, 1.0f))});
}

// A plate with a tab pointing where the seated avatar faces.
bool writeMarker(SampleOutput& out) {
    AvatarParts::SkinBuilder mesh(seatSkeleton());
    mesh.addBox("seat", {-0.15f, -0.15f, 0.0f}, {0.15f, 0.15f, 0.04f}, 0);
    mesh.addBox("seat", {-0.04f, 0.15f, 0.0f}, {0.04f, 0.3f, 0.04f}, 0);
    return writeProp(out, "seatMarker", mesh,
                     Box3F(Point3F(-0.15f, -0.15f, 0), Point3F(0.15f, 0.3f, 0.04f)),
                     ColorI(240, 200, 0));
}

} // namespace

bool writeSeat(SampleOutput& out) {
    return writeBench(out) && writeMarker(out);
}

} // namespace AvatarContent
