// The house's textures, drawn by small pattern functions: floor boards, plaster, brick, roof
// tiles, ceiling, door frames and the door's planks.
#pragma once

#include "platform/types.h"

#include <string>

namespace BuildingTextures {

// PNG files of side x side pixels.
std::string floorBoards(U32 side);
std::string plaster(U32 side);
std::string brick(U32 side);
std::string roofTiles(U32 side);
std::string ceiling(U32 side);
std::string frameWood(U32 side);
std::string doorPlanks(U32 side);

} // namespace BuildingTextures
