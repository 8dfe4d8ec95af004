// Buildings from a small description: rooms as boxes of empty space inside walls, floor and
// roof of given thickness, openings (doorways, windows) cut through them, a material per kind
// of face, and a sun and lamps whose light is baked into the light maps. buildInterior makes
// the whole detail level: BSP, zones and portals, surfaces with texture and light-map
// coordinates, light maps, box hulls for collision and the hull bins.
#pragma once

#include "content/interiorFiles.h"
#include "math/mBox.h"
#include "math/mColor.h"
#include "math/mPoint.h"
#include "platform/types.h"

#include <string>
#include <vector>

namespace BuildingBuilder {

// The empty space of one room; room k (0-based) becomes zone k + 1. Rooms may share a wall:
// the space between two rooms that lies within the wall thickness of either is solid.
struct Room {
    Box3F inside;
};

// A hole cut through walls, floor or roof: where it crosses them the solid becomes empty
// space of the room it opens from (the first room it touches); the portal lies where that
// space meets the other side (another room, or the outside).
struct Opening {
    Box3F box;
};

// Material names (texture file names without extension, beside the ".dif") of each kind of
// face: inside a room, outside, and around openings.
struct Materials {
    std::string floor = "floor";
    std::string ceiling = "ceiling";
    std::string innerWall = "wall";
    std::string outerWall = "brick";
    std::string roof = "roof";
    std::string opening = "frame";
};

struct Lamp {
    Point3F position;
    ColorF color = ColorF(1.0f, 0.9f, 0.7f);
    F32 radius = 6.0f; // light falls off to nothing at this distance
};

// Light in the light maps: ambient light outside and inside, a sun (parallel light from
// sunDirection, which points towards the sun) and point lamps; walls cast shadows.
struct Lighting {
    Point3F sunDirection = Point3F(0.4f, -0.55f, 0.73f);
    ColorF sunColor = ColorF(0.55f, 0.52f, 0.45f);
    ColorF outsideAmbient = ColorF(0.45f, 0.45f, 0.5f);
    ColorF insideAmbient = ColorF(0.3f, 0.3f, 0.32f);
    std::vector<Lamp> lamps;
};

struct Description {
    std::vector<Room> rooms;
    std::vector<Opening> openings;
    F32 wallThickness = 0.3f;
    F32 floorThickness = 0.3f;
    F32 roofThickness = 0.3f;
    Materials materials;
    F32 textureRepeat = 2.0f; // units one repeat of a base texture covers
    U32 luxelsPerUnit = 4;    // light-map texels per unit: a power of two from 1 to 128
    Lighting lighting;
};

// The detail level of the building; empty (no surfaces) when the description holds no room
// or an unusable light-map density.
InteriorFiles::InteriorDescription buildInterior(const Description& building);

// A ".dif" resource holding the building as its only detail level.
InteriorFiles::ResourceDescription buildResource(const Description& building);

} // namespace BuildingBuilder
