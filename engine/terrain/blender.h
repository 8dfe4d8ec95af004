// MaterialBlender: makes the terrain's blended textures. Up to eight tiling material
// textures are mixed per square by the materials' alpha maps, lit by the block's light map
// and written as a 128 x 128 RGB5551 texture with its full mip chain.
//
// Texel area (one allocation, its start aligned to 4096 bytes):
//   a 4096-byte scratch block: the blended texels of one square (at most 32 x 32);
//   then, level by level (0..4) and material by material, each material texture level of
//   (256 >> L)^2 32-bit texels (bytes red, green, blue, 0), stored as an 8 x 8 grid of
//   tiles, tiles row by row and each tile row by row: tile (tx, ty) is what a square with
//   (x mod 8, y mod 8) = (tx, ty) shows, so the materials repeat every 8 squares.
//
// Fixed point: a material's weight at a corner is its alpha x 128; a texel's contribution
// per channel is (byte x weight) >> 16, so that alphas adding up to 255 give the weighted
// average once the sum is doubled. Contributions and the doubling saturate at 255. Light
// samples hold 5-bit channels (red bits 1-5, green 6-10, blue 11-15); a channel c scales a
// byte to min(255, 4 x ((byte x c x 1024) >> 16)), so 16 leaves it as it is.
#pragma once

#include "platform/types.h"

#include <memory>

struct GridBlock;

class MaterialBlender {
public:
    static constexpr U32 MaxMaterials = 8;
    static constexpr U32 SourceLevels = 5;
    static constexpr U32 SourceSize = 256;
    static constexpr U32 OutputSize = 128;
    static constexpr U32 OutputLevels = 8;
    static constexpr U32 LightMapSize = 512;
    // At most this many materials are mixed in one square.
    static constexpr U32 MaxMaterialsPerSquare = 4;
    static constexpr U32 MinBlendLevel = 2;
    static constexpr U32 MaxBlendLevel = 6;

    // count: materials 1..8; alphaMaps: count maps of 256 x 256 (the terrain file's);
    // squares: the 65536 level-0 grid blocks whose flags tell which materials a square has.
    MaterialBlender(U32 count, U32 levels, U8* const* alphaMaps, const GridBlock* squares);
    ~MaterialBlender();
    MaterialBlender(const MaterialBlender&) = delete;
    MaterialBlender& operator=(const MaterialBlender&) = delete;

    // levels: the first five mip levels of a 256 x 256 RGB picture (3 bytes a pixel).
    void addSourceTexture(U32 material, const U8* const* levels);
    // Fills the texture over the 2^level x 2^level squares from (x, y) (level 2..6):
    // out[0] is 128 x 128 texels, out[1..7] its smaller levels. lightMap: 512 x 512
    // samples.
    void blend(S32 x, S32 y, U32 level, const U16* lightMap, U16* const* out);

    U32 count() const { return mCount; }
    // Material m's texel of level L at tile (tx, ty), row j, column i.
    U32 sourceTexel(U32 material, U32 level, U32 tx, U32 ty, U32 i, U32 j) const;

private:
    U32* tileAddress(U32 material, U32 level, U32 tx, U32 ty) const;
    // Mixes the square's materials into the scratch block.
    void blendSquare(S32 x, S32 y, U32 level, const U32* present, U32 k);
    void lightSquareCoarse(const U32* texels, S32 x, S32 y, const U16* lightMap, U16* out, U32 outX,
                           U32 outY);
    void lightSquareFine(const U32* texels, S32 x, S32 y, U32 level, const U16* lightMap,
                         U16* const* out, U32 outX, U32 outY);

    std::unique_ptr<U8[]> mAllocation;
    U32* mTexels = nullptr; // the aligned start: the scratch block
    std::unique_ptr<U32*[]> mTextures;
    std::unique_ptr<U8*[]> mAlphaMaps;
    const GridBlock* mSquares;
    U32 mCount;
    U32 mLevels;
};
