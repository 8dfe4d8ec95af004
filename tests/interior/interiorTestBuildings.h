// Buildings for the query tests and benchmarks, written with the interior file writer: a
// row of box rooms along x with solid walls, floor and ceiling around them and the far end
// open to the outside, joined by portals; a floor hull under each room.
#pragma once

#include "content/interiorFiles.h"

namespace TestBuildings {

struct RowOptions {
    U32 rooms = 3;
    F32 roomLength = 10.0f; // along x
    F32 width = 10.0f;      // along y
    F32 height = 4.0f;
    // Store every plane negated and name it through the flip bit: the same building.
    bool flipped = false;
    // Openings per portal: 1, a doorway; 2, two windows side by side.
    U32 openingsPerPortal = 1;
};

// Room k (0-based) is zone k + 1 over x in [k, k + 1] x roomLength, y in [0, width] and z in
// [0, height]; walls, floor and ceiling are one unit thick; beyond x = rooms x roomLength
// lies the outside, zone 0. Surfaces: per room floor, ceiling, wall at y = 0 and at
// y = width, then, in room 0, the wall at x = 0; a hidden surface lies on room 0's floor.
// Hull k is the floor slab under room k (z in [-1, 0]).
InteriorFiles::InteriorDescription roomRow(const RowOptions& options);

// Surface numbers in a row building.
enum RowSurface : U32 { Floor = 0, Ceiling = 1, SouthWall = 2, NorthWall = 3 };
U32 rowSurface(U32 room, RowSurface kind);
constexpr U32 RowWestWall = 4; // the surface index of room 0's wall at x = 0

} // namespace TestBuildings
