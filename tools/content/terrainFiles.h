// Terrain files (".ter") for generated content: a terrain made from a height function and
// one weight function per material, written through the engine's own terrain writer.
#pragma once

#include "platform/types.h"
#include "terrain/terrFile.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TerrainFiles {

// A material of the terrain: its name (the texture's file name without folder or
// extension; the texture lies beside the terrain file) and its weight 0..255 at each vertex.
struct Material {
    std::string name;
    std::function<U8(U32 x, U32 y)> weight;
};

// A terrain of heights in world units at each vertex (x, y of 0..255) and the materials
// (at most eight); each square takes the material of greatest weight at its lower corner.
std::unique_ptr<TerrainFile> makeTerrain(const std::function<F32(U32 x, U32 y)>& height,
                                         const std::vector<Material>& materials);
// The file's bytes, as the engine writes them.
std::string buildTerrainFile(TerrainFile& file);

} // namespace TerrainFiles
