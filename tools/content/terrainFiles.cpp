// The terrain writer for generated content.
#include "content/terrainFiles.h"

#include "core/memStream.h"
#include "core/stringTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TerrainFiles {

namespace {

// Fills a terrain from a height function and one weight function per material, then turns it into
// bytes through the terrain's own write. Each vertex gets its scaled height, a weight for each
// slot and the index of its heaviest slot; the height tree is built once all heights are in.
// Heights are rounded and clamped to 0..65535 before the cast, so a negative height is stored as
// 0.
U16 rawHeight(F32 height) {
    const F32 raw = std::round(height * TerrainFile::HeightScale);
    return U16(std::clamp(raw, 0.0f, 65535.0f));
}

// The slot of greatest weight at the vertex (the first one on ties).
U8 heaviest(const TerrainFile& file, U32 slots, U32 index) {
    U8 best = 0;
    for (U32 m = 1; m < slots; ++m) {
        // The strict comparison keeps the lower slot on a tie: weights 10, 200, 200 give slot 1.
        if (file.alphaMaps[m][index] > file.alphaMaps[best][index]) {
            best = U8(m);
        }
    }
    return best;
}

} // namespace

std::unique_ptr<TerrainFile> makeTerrain(const std::function<F32(U32 x, U32 y)>& height,
                                         const std::vector<Material>& materials) {
    std::unique_ptr<TerrainFile> file(new TerrainFile);
    // Materials past MaterialGroups are dropped without an error.
    const U32 slots = std::min<U32>(U32(materials.size()), TerrainFile::MaterialGroups);
    for (U32 m = 0; m < slots; ++m) {
        file->materialNames[m] = internString(materials[m].name.c_str(), true);
        // The map has to exist before the vertex loop writes weights into it.
        if (!file->ensureAlphaMap(m)) {
            return nullptr;
        }
    }
    for (U32 y = 0; y < TerrainFile::BlockSize; ++y) {
        for (U32 x = 0; x < TerrainFile::BlockSize; ++x) {
            const U32 index = TerrainFile::squareIndex(S32(x), S32(y));
            file->heights[index] = rawHeight(height(x, y));
            for (U32 m = 0; m < slots; ++m) {
                file->alphaMaps[m][index] = materials[m].weight(x, y);
            }
            file->materialIndex[index] = slots ? heaviest(*file, slots, index) : 0;
        }
    }
    file->buildHeightTree();
    return file;
}

std::string buildTerrainFile(TerrainFile& file) {
    U32 scripts = 8;
    scripts += U32(std::strlen(file.getTextureScript()));
    scripts += U32(std::strlen(file.getHeightfieldScript()));
    // Version, heights, material bytes, names, alpha maps, scripts.
    const U32 room = 1 + TerrainFile::SquareCount * 3 + 8 * 256 +
                     TerrainFile::MaterialGroups * TerrainFile::SquareCount + scripts + 1;
    std::vector<char> buffer(room);
    MemStream stream(room, buffer.data(), false, true);
    // The room has one spare byte, so a position at its end counts as failure, and the result is
    // empty.
    if (!file.write(stream) || stream.tell() >= room) {
        return std::string();
    }
    // The explicit length keeps zero bytes within the data.
    return std::string(buffer.data(), stream.tell());
}

} // namespace TerrainFiles
