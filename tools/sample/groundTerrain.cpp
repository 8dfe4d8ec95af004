// The sample world's terrain: a flat middle with a pond, gentle hills around it, and its
// grass, rock and sand textures with a detail texture.
#include "groundContent.h"

#include "content/pictureBytes.h"
#include "content/pictureFiles.h"
#include "content/terrainFiles.h"

#include <algorithm>
#include <cmath>

namespace Ground {

namespace {

constexpr U32 TextureSide = 256;
// The ground repeats after 256 squares, and aroundOrigin() and the noise period in heightAt() both
// depend on this length.
constexpr F32 TileSize = 256.0f * SquareSize;

// The clamp lets callers pass any distance ratio. The curve is level at both ends, so blends begin
// and end without a crease: 0.25 gives 0.156 and 0.5 gives 0.5.
F32 smoothStep(F32 t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// World coordinates of the repetition around the origin, in -1024..1024.
F32 aroundOrigin(F32 value) {
    // With a tile of 2048, 1500 becomes 1500 - 2048 = -548. The upper end itself wraps, so 1024
    // becomes -1024.
    return value - TileSize * std::floor(value / TileSize + 0.5f);
}

F32 worldOfVertex(U32 v) {
    // Vertex 128 lies on the world's origin and vertex 0 lies 128 squares before it.
    return (F32(v) - 128.0f) * SquareSize;
}

// The position is wrapped but the pond's centre is not, so the pond has to lie well inside the
// tile for this distance to hold on every side of it.
F32 pondDistance(F32 x, F32 y) {
    return std::hypot(aroundOrigin(x) - PondX, aroundOrigin(y) - PondY);
}

// Height differences to the neighbours per unit of ground: 0 on the flat.
F32 slopeAt(U32 x, U32 y) {
    const F32 wx = worldOfVertex(x);
    const F32 wy = worldOfVertex(y);
    // The samples lie two squares apart, hence the division by 2 * SquareSize below. At the grid's
    // edge they fall into the next repetition, which heightAt() accepts.
    const F32 dx = heightAt(wx + SquareSize, wy) - heightAt(wx - SquareSize, wy);
    const F32 dy = heightAt(wx, wy + SquareSize) - heightAt(wx, wy - SquareSize);
    return std::hypot(dx, dy) / (2.0f * SquareSize);
}

struct Weights {
    F32 grass;
    F32 rock;
    F32 sand;
};

Weights weightsAt(U32 x, U32 y) {
    const F32 wx = worldOfVertex(x);
    const F32 wy = worldOfVertex(y);
    // Rock begins 25 above the flat and is complete at 40. Steepness does the same from a slope of
    // 0.18 to 0.38, and the stronger of the two counts.
    const F32 high = smoothStep((heightAt(wx, wy) - FlatHeight - 25.0f) / 15.0f);
    const F32 steep = smoothStep((slopeAt(x, y) - 0.18f) / 0.2f);
    const F32 rock = std::max(high, steep);
    // Sand is full up to PondRadius and gone 10 units beyond it; 5 units out it is half. It shares
    // only what rock leaves, so the two never exceed 1 beyond rounding.
    const F32 sand = (1.0f - rock) * smoothStep(1.0f - (pondDistance(wx, wy) - PondRadius) / 10.0f);
    return {std::max(0.0f, 1.0f - rock - sand), rock, sand};
}

// The weight of one material of three as a byte; the three add up to 255.
U8 weightByte(U32 x, U32 y, U32 material) {
    const Weights w = weightsAt(x, y);
    const U8 rock = U8(std::lround(w.rock * 255.0f));
    // Rounding both could pass 255: at 0.5 each, rock and sand would both be 128. The cap makes
    // sand 127, and without it the remainder for grass would wrap round to 255.
    const U8 sand = U8(std::min<S32>(255 - rock, S32(std::lround(w.sand * 255.0f))));
    // The numbers follow the order of the materials in writeTerrain(): 0 is grass, which takes
    // what the others leave.
    switch (material) {
    case 1:
        return rock;
    case 2:
        return sand;
    default:
        return U8(255 - rock - sand);
    }
}

// A repeating texture: the base colour darkened and lightened by noise.
GBitmap noiseTexture(const ColorI& dark, const ColorI& light, U32 seed, F32 grain) {
    return PictureFiles::paint(TextureSide, TextureSide, GBitmap::RGB, [&](U32 x, U32 y) {
        // Both layers fit the 256 pixels, 8 cells of 32 and 128 cells of 2, so a change of
        // TextureSide has to change the periods too.
        const F32 coarse = PictureFiles::fractalNoise(x / 32.0f, y / 32.0f, 8, 4, seed);
        const F32 fine = PictureFiles::valueNoise(x / 2.0f, y / 2.0f, 128, seed + 1);
        return PictureFiles::mixColors(dark, light, coarse * (1.0f - grain) + fine * grain);
    });
}

bool writePicture(SampleOutput& out, const char* name, const GBitmap& picture) {
    const std::string bytes = PictureBytes::pngOf(picture);
    return !bytes.empty() && out.writeFile(std::string(TerrainFolder) + "/" + name + ".png", bytes);
}

} // namespace

F32 heightAt(F32 worldX, F32 worldY) {
    const F32 x = aroundOrigin(worldX);
    const F32 y = aroundOrigin(worldY);
    const F32 fromMiddle = std::hypot(x, y);
    // 0 within FlatRadius and 1 from HillStart outwards; HillStart has to be the larger of the
    // two.
    const F32 rise = smoothStep((fromMiddle - FlatRadius) / (HillStart - FlatRadius));
    // Vertex units, so that the noise repeats with the grid (8 cells of 32 vertices).
    const F32 vx = (worldX / SquareSize + 128.0f) / 32.0f;
    const F32 vy = (worldY / SquareSize + 128.0f) / 32.0f;
    // The world position goes in unwrapped, because the period of 8 cells already equals one tile.
    const F32 hills = PictureFiles::fractalNoise(vx, vy, 8, 3, 11);
    const F32 fromPond = std::hypot(x - PondX, y - PondY);
    // Full height up to MoundRadius, falling to nothing at MoundFoot.
    const F32 mound = 1.0f - smoothStep((fromPond - MoundRadius) / (MoundFoot - MoundRadius));
    F32 height = FlatHeight + rise * HillHeight * hills + PondRimHeight * mound;
    const F32 pond = fromPond / PondRadius;
    if (pond < 1.0f) {
        // The squared bowl is 1 at the centre and 0 at the rim, where its slope is 0 too, so the
        // bank joins the mound without an edge. Halfway out it takes away 0.75 * 0.75 = 0.56 of
        // PondRimHeight.
        const F32 bowl = 1.0f - pond * pond;
        height -= PondRimHeight * bowl * bowl;
    }
    return height;
}

bool writeTerrain(SampleOutput& out) {
    const std::vector<TerrainFiles::Material> materials = {
        {"grass", [](U32 x, U32 y) { return weightByte(x, y, 0); }},
        {"rock", [](U32 x, U32 y) { return weightByte(x, y, 1); }},
        {"sand", [](U32 x, U32 y) { return weightByte(x, y, 2); }},
    };
    // Heights and weights use the same vertex positions, so the materials line up with the slopes
    // they are derived from.
    std::unique_ptr<TerrainFile> file = TerrainFiles::makeTerrain(
        [](U32 x, U32 y) { return heightAt(worldOfVertex(x), worldOfVertex(y)); }, materials);
    if (!file) {
        return false;
    }
    const std::string terrain = TerrainFiles::buildTerrainFile(*file);
    return !terrain.empty() &&
           out.writeFile(std::string(TerrainFolder) + "/sampleWorld.ter", terrain) &&
           writePicture(out, "grass", noiseTexture({52, 96, 34}, {104, 150, 62}, 21, 0.35f)) &&
           writePicture(out, "rock", noiseTexture({92, 88, 82}, {156, 150, 140}, 31, 0.5f)) &&
           writePicture(out, "sand", noiseTexture({170, 152, 108}, {214, 198, 152}, 41, 0.6f)) &&
           writePicture(out, "detail", noiseTexture({112, 112, 112}, {144, 144, 144}, 51, 0.8f));
}

} // namespace Ground
