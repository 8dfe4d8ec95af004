// The parts of the sample world's ground art and the layout they share with the mission
// (sample/common/missions/sampleWorld.mis places the objects where these say).
#pragma once

#include "sampleContent.h"

#include "platform/types.h"

namespace Ground {

// The terrain: 8-unit squares, the grid centred on the world origin, so that world (0, 0)
// is vertex (128, 128). The middle is flat at FlatHeight out to FlatRadius world units;
// gentle hills rise beyond HillStart.
constexpr F32 SquareSize = 8.0f;
constexpr F32 FlatHeight = 0.0f;
constexpr F32 FlatRadius = 170.0f;
constexpr F32 HillStart = 330.0f;
constexpr F32 HillHeight = 45.0f;
// The pond: terrain heights go no lower than the flat middle, so the pond's bowl is sunk
// into a low mound whose flat top stands PondRimHeight above the flat out to MoundRadius
// and meets the flat at MoundFoot; the bowl's bottom reaches the flat at the pond's middle
// and the water surface, PondSurface above the flat, lies just below the rim.
constexpr F32 PondX = -60.0f;
constexpr F32 PondY = 70.0f;
constexpr F32 PondRadius = 22.0f;
constexpr F32 PondRimHeight = 3.0f;
constexpr F32 PondSurface = 2.6f;
constexpr F32 MoundRadius = 44.0f;
constexpr F32 MoundFoot = 62.0f;

// The folders below the output root.
constexpr const char* TerrainFolder = "common/art/terrain";
constexpr const char* SkyFolder = "common/art/sky";
constexpr const char* WaterFolder = "common/art/water";
constexpr const char* ShapeFolder = "common/art/shapes";

// The ground's height in world units at world (x, y); the grid repeats every 2048 units.
F32 heightAt(F32 worldX, F32 worldY);

bool writeTerrain(SampleOutput& out); // the ".ter" and its material and detail textures
bool writeSky(SampleOutput& out);     // the sky box, clouds and their material list
bool writeWater(SampleOutput& out);   // the pond's surface, shore and reflection textures
bool writeProps(SampleOutput& out);   // trees, benches and crates with their textures

} // namespace Ground
