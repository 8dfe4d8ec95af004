// The sample world's house and its door. The house stands at the world's origin with its
// floor at height 0: a hall (the front door in its south wall, windows west and north) and a
// parlour east of it through an inner doorway (windows east and north), a lamp in each room,
// and a flat roof. The door is a shape of its own, hinged at the doorway's west side.
#include "sampleContent.h"

#include "buildingTextures.h"
#include "content/buildingBuilder.h"
#include "content/doorShapes.h"

namespace {

const char* const HouseFile = "common/art/interiors/house.dif";
const char* const DoorFile = "common/art/shapes/houseDoor.dts";

Box3F box(F32 x0, F32 y0, F32 z0, F32 x1, F32 y1, F32 z1) {
    return Box3F(Point3F(x0, y0, z0), Point3F(x1, y1, z1));
}

BuildingBuilder::Description house() {
    BuildingBuilder::Description d;
    d.rooms = {
        {box(-4.7f, -3.7f, 0.0f, 0.85f, 3.7f, 3.0f)}, // the hall, zone 1
        {box(1.15f, -3.7f, 0.0f, 4.7f, 3.7f, 3.0f)},  // the parlour, zone 2
    };
    d.openings = {
        {box(-2.5f, -4.2f, 0.0f, -0.9f, -3.5f, 2.4f)}, // the front door
        {box(0.7f, -0.7f, 0.0f, 1.3f, 0.7f, 2.4f)},    // hall to parlour
        {box(-5.2f, -1.0f, 1.0f, -4.5f, 1.0f, 2.1f)},  // hall, west
        {box(-3.5f, 3.5f, 1.0f, -1.5f, 4.2f, 2.1f)},   // hall, north
        {box(2.0f, 3.5f, 1.0f, 3.8f, 4.2f, 2.1f)},     // parlour, north
        {box(4.5f, -1.0f, 1.0f, 5.2f, 1.0f, 2.1f)},    // parlour, east
    };
    d.materials.floor = "houseFloor";
    d.materials.ceiling = "houseCeiling";
    d.materials.innerWall = "houseWall";
    d.materials.outerWall = "houseBrick";
    d.materials.roof = "houseRoof";
    d.materials.opening = "houseFrame";
    d.lighting.lamps = {
        {Point3F(-2.0f, 0.0f, 2.7f), ColorF(0.75f, 0.62f, 0.42f), 7.0f},
        {Point3F(3.0f, 0.0f, 2.7f), ColorF(0.75f, 0.62f, 0.42f), 6.0f},
    };
    return d;
}

// A little narrower and lower than the doorway, so that its edges stay clear of the frame.
DoorShapes::DoorSize doorSize() {
    DoorShapes::DoorSize size;
    size.width = 1.56f;
    size.height = 2.38f;
    return size;
}

bool writeTextures(SampleOutput& out) {
    const struct {
        const char* path;
        std::string (*draw)(U32);
    } textures[] = {
        {"common/art/interiors/houseFloor.png", BuildingTextures::floorBoards},
        {"common/art/interiors/houseWall.png", BuildingTextures::plaster},
        {"common/art/interiors/houseBrick.png", BuildingTextures::brick},
        {"common/art/interiors/houseRoof.png", BuildingTextures::roofTiles},
        {"common/art/interiors/houseCeiling.png", BuildingTextures::ceiling},
        {"common/art/interiors/houseFrame.png", BuildingTextures::frameWood},
        {"common/art/shapes/houseDoor.png", BuildingTextures::doorPlanks},
    };
    for (const auto& texture : textures) {
        if (!out.writeFile(texture.path, texture.draw(128))) {
            return false;
        }
    }
    return true;
}

} // namespace

bool writeBuildingContent(SampleOutput& out) {
    const InteriorFiles::ResourceDescription resource = BuildingBuilder::buildResource(house());
    const ShapeFiles::ShapeDescription door = DoorShapes::swingingDoor(doorSize(), "houseDoor");
    return out.writeFile(HouseFile, InteriorFiles::buildInteriorFile(resource).bytes) &&
           out.writeFile(DoorFile, ShapeFiles::buildShapeFile(door)) && writeTextures(out);
}
