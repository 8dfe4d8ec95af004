// MaterialBlender: tiled material textures, per-square mixing, lighting and mips.
#include "terrain/blender.h"

#include "terrain/terrFile.h"

#include <cstring>

namespace {

// Builds lit 16-bit terrain textures from tiled material images. The constructor lays out one
// aligned block: a scratch area, then each material's texture at each level, which
// addSourceTexture fills tile by tile. For every terrain square, blend picks the materials named
// in the square's flags, mixes them by their alpha maps, lights the result from the light map and
// writes it to the output, then averages the smaller mips. The scratch area is reused for each
// square, so two blends on one object must not overlap.
constexpr U32 ScratchPixels = 1024;
constexpr U32 AlignmentBytes = 4096;
constexpr U32 OutputSide = MaterialBlender::OutputSize;
// Works as a wrap mask only while the light map's side is a power of two.
constexpr U32 LightMask = MaterialBlender::LightMapSize - 1;

U32 levelPixels(U32 level) {
    const U32 side = MaterialBlender::SourceSize >> level;
    return side * side;
}

U32 saturate(U32 value) {
    return value > 255 ? 255 : value;
}

U32 channel(U32 texel, U32 c) {
    // Channel 0 is red, in the lowest byte, matching the order in which addSourceTexture packs the
    // source bytes.
    return (texel >> (8 * c)) & 0xFF;
}

// The light sample's 5-bit channels: red bits 1-5, green 6-10, blue 11-15.
U32 lightChannel(U16 sample, U32 c) {
    return (sample >> (1 + 5 * c)) & 31;
}

// A byte lit by a light value in fixed point (channel x 1024).
U32 lightByte(U32 byte, S32 light) {
    // Light 16 of 31 is neutral: 200 x 16384 >> 16 is 50, and times 4 is 200 again. Stronger light
    // brightens up to almost double, which is why the result is capped at 255.
    const S32 product = (S32(byte) * light) >> 16;
    return product <= 0 ? 0 : saturate(U32(product) * 4);
}

U16 pack5551(U32 r, U32 g, U32 b) {
    // Keeps the top five bits of each channel and leaves bit 0, the alpha bit, clear for the
    // caller to set.
    return U16(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1));
}

U16 lightSample(const U16* lightMap, U32 column, U32 row) {
    // Both coordinates wrap, so the cell at the map's far edge interpolates towards the samples of
    // the first column or row.
    return lightMap[(row & LightMask) * MaterialBlender::LightMapSize + (column & LightMask)];
}

U32 log2Of(U32 value) {
    U32 shift = 0;
    while ((1u << shift) < value) {
        ++shift;
    }
    return shift;
}

// Level n + 1 from level n (side texels on a side) by averaging 2 x 2 texels per 5-bit
// channel; the alpha bit is cleared.
void averageLevel(const U16* in, U32 side, U16* out) {
    const U32 half = side / 2;
    for (U32 y = 0; y < half; ++y) {
        for (U32 x = 0; x < half; ++x) {
            const U16 p[4] = {in[(2 * y) * side + 2 * x], in[(2 * y) * side + 2 * x + 1],
                              in[(2 * y + 1) * side + 2 * x], in[(2 * y + 1) * side + 2 * x + 1]};
            U32 r = 0;
            U32 g = 0;
            U32 b = 0;
            for (U16 texel : p) {
                // Channels are summed apart so that no carry crosses between them. Four 5-bit
                // values reach 124 at most, and the shift by 2 rounds down: 31, 31, 30, 30 give
                // 30.
                r += (texel >> 11) & 31;
                g += (texel >> 6) & 31;
                b += (texel >> 1) & 31;
            }
            out[y * half + x] = U16(((r >> 2) << 11) | ((g >> 2) << 6) | ((b >> 2) << 1));
        }
    }
}

} // namespace

MaterialBlender::MaterialBlender(U32 count, U32 levels, U8* const* alphaMaps,
                                 const GridBlock* squares)
    : mSquares(squares), mCount(count), mLevels(levels) {
    // The scratch area comes first in the block and is counted in before the textures.
    U32 pixels = ScratchPixels;
    for (U32 level = 0; level < levels; ++level) {
        pixels += count * levelPixels(level);
    }
    // The extra bytes leave room to move the start up to the next boundary. mTexels points inside
    // this allocation and must not be freed on its own.
    mAllocation.reset(new U8[pixels * 4 + AlignmentBytes]);
    const uintptr_t start = reinterpret_cast<uintptr_t>(mAllocation.get());
    // Rounds up to a multiple of 4096: an address of 5000 becomes 8192, and one already aligned
    // stays.
    mTexels = reinterpret_cast<U32*>((start + AlignmentBytes - 1) & ~uintptr_t(AlignmentBytes - 1));
    // A material whose texture is not added before blending therefore reads as black.
    std::memset(mTexels, 0, size_t(pixels) * 4);

    mTextures.reset(new U32*[levels * count]);
    U32* next = mTexels + ScratchPixels;
    for (U32 level = 0; level < levels; ++level) {
        for (U32 m = 0; m < count; ++m) {
            mTextures[level * count + m] = next;
            next += levelPixels(level);
        }
    }
    mAlphaMaps.reset(new U8*[count]);
    for (U32 m = 0; m < count; ++m) {
        // Only the pointers are copied. The alpha maps, like the squares, must outlive the
        // blender, and changes to them show in the next blend.
        mAlphaMaps[m] = alphaMaps[m];
    }
}

MaterialBlender::~MaterialBlender() = default;

void MaterialBlender::addSourceTexture(U32 material, const U8* const* levels) {
    if (material >= mCount) {
        return;
    }
    for (U32 level = 0; level < mLevels; ++level) {
        const U32 side = SourceSize >> level;
        // Each level is cut into 8 x 8 tiles, one per terrain square, so a material repeats every
        // 8 squares.
        const U32 tile = side / 8;
        U32* texel = mTextures[level * mCount + material];
        const U8* source = levels[level];
        for (U32 ty = 0; ty < 8; ++ty) {
            for (U32 tx = 0; tx < 8; ++tx) {
                for (U32 j = 0; j < tile; ++j) {
                    for (U32 i = 0; i < tile; ++i) {
                        // Reads a row-by-row image of 3-byte texels but writes whole tiles one
                        // after another, so that a square's texels are contiguous. At side 64,
                        // texel 3, 4 of tile 1, 2 is read from byte ((2 x 8 + 4) x 64 + 8 + 3) x 3
                        // = 3873 and stored at index (2 x 8 + 1) x 64 + 4 x 8 + 3 = 1123.
                        const U8* p = source + ((ty * tile + j) * side + tx * tile + i) * 3;
                        *texel++ = U32(p[0]) | (U32(p[1]) << 8) | (U32(p[2]) << 16);
                    }
                }
            }
        }
    }
}

U32* MaterialBlender::tileAddress(U32 material, U32 level, U32 tx, U32 ty) const {
    const U32 tile = (SourceSize >> level) / 8;
    // Must follow the same tile order as the loops in addSourceTexture.
    return mTextures[level * mCount + material] + (ty * 8 + tx) * tile * tile;
}

U32 MaterialBlender::sourceTexel(U32 material, U32 level, U32 tx, U32 ty, U32 i, U32 j) const {
    const U32 tile = (SourceSize >> level) / 8;
    return tileAddress(material, level, tx, ty)[j * tile + i];
}

// Mixes the square's k materials into the scratch block.
void MaterialBlender::blendSquare(S32 sx, S32 sy, U32 level, const U32* present, U32 k) {
    // A square's side in texels. It has to equal the tile side at sourceLevel, because the tile is
    // indexed below with q as its row length.
    const U32 q = 1u << (7 - level);
    const U32 shift = 7 - level;
    const U32 sourceLevel = level - MinBlendLevel;
    // Weights per material at the four corners, alpha x 128.
    const U32 corners[4] = {TerrainFile::squareIndex(sx, sy), TerrainFile::squareIndex(sx + 1, sy),
                            TerrainFile::squareIndex(sx, sy + 1),
                            TerrainFile::squareIndex(sx + 1, sy + 1)};
    U32 sums[ScratchPixels * 3];
    std::memset(sums, 0, sizeof(U32) * 3 * q * q);
    for (U32 n = 0; n < k; ++n) {
        const U8* alpha = mAlphaMaps[present[n]];
        // Scaled by 128 so that the shifts below keep fractions. Even 255 x 128 times a texel byte
        // fits easily in 32 bits.
        const S32 w00 = S32(alpha[corners[0]]) * 128;
        const S32 w10 = S32(alpha[corners[1]]) * 128;
        const S32 w01 = S32(alpha[corners[2]]) * 128;
        const S32 w11 = S32(alpha[corners[3]]) * 128;
        // Weights run down the left and right edges first and then across each row. The last row
        // and column stop one step short of the far corners, where the next square begins.
        const S32 leftStep = (w01 - w00) >> shift;
        const S32 rightStep = (w11 - w10) >> shift;
        const U32* tile = tileAddress(present[n], sourceLevel, sx & 7, sy & 7);
        for (U32 row = 0; row < q; ++row) {
            const S32 left = w00 + S32(row) * leftStep;
            const S32 right = w10 + S32(row) * rightStep;
            const S32 step = (right - left) >> shift;
            for (U32 column = 0; column < q; ++column) {
                const S32 weight = left + S32(column) * step;
                const U32 texel = tile[row * q + column];
                for (U32 c = 0; c < 3; ++c) {
                    // The shift leaves about half the weighted value: texel 200 at alpha 255 gives
                    // 99. The final loop doubles the sum, which brings it back to 198.
                    const S32 part = (S32(channel(texel, c)) * weight) >> 16;
                    U32& sum = sums[(row * q + column) * 3 + c];
                    sum = saturate(sum + (part > 0 ? U32(part) : 0));
                }
            }
        }
    }
    for (U32 t = 0; t < q * q; ++t) {
        // Doubling can pass 255 where the alphas add up to more than full, so each channel is
        // capped before packing to keep it out of its neighbour's byte.
        mTexels[t] = saturate(sums[t * 3] * 2) | (saturate(sums[t * 3 + 1] * 2) << 8) |
                     (saturate(sums[t * 3 + 2] * 2) << 16);
    }
}

void MaterialBlender::blend(S32 x, S32 y, U32 level, const U16* lightMap, U16* const* out) {
    // Leaves the output untouched when the level is out of range or there are no materials.
    if (level < MinBlendLevel || level > MaxBlendLevel || mCount == 0) {
        return;
    }
    const U32 squares = 1u << level;
    // The squares times their side make 128 texels at any level: level 4 covers 16 squares of 8
    // texels, level 5 covers 32 of 4.
    const U32 q = 1u << (7 - level);
    const U32 sourceLevel = level - MinBlendLevel;
    for (U32 j = 0; j < squares; ++j) {
        for (U32 i = 0; i < squares; ++i) {
            // The unsigned sum wraps around the terrain block, so x = -1 starts at the block's
            // last square.
            const S32 sx = S32((U32(x) + i) & TerrainFile::BlockMask);
            const S32 sy = S32((U32(y) + j) & TerrainFile::BlockMask);
            const U16 flags = mSquares[TerrainFile::squareIndex(sx, sy)].flags;
            U32 present[MaxMaterialsPerSquare];
            U32 k = 0;
            // Materials are taken in ascending order, so when a square names more than the limit,
            // the highest numbered are left out.
            for (U32 m = 0; m < mCount && k < MaxMaterialsPerSquare; ++m) {
                if (flags & (1u << (GridBlock::MaterialShift + m))) {
                    present[k++] = m;
                }
            }
            const U32* texels = mTexels;
            if (k == 0) {
                std::memset(mTexels, 0, q * q * 4);
            } else if (k == 1) {
                // A single material is lit straight from its stored tile. Its alpha map is not
                // consulted, so it shows at full strength whatever its weight.
                texels = tileAddress(present[0], sourceLevel, sx & 7, sy & 7);
            } else {
                blendSquare(sx, sy, level, present, k);
            }
            if (level == MaxBlendLevel) {
                lightSquareCoarse(texels, sx, sy, lightMap, out[0], i * q, j * q);
            } else {
                lightSquareFine(texels, sx, sy, level, lightMap, out, i * q, j * q);
            }
        }
    }
    // The coarse path writes output level 0 alone, while the fine path also writes level 1, so
    // averaging starts one level later after the fine path.
    if (level == MaxBlendLevel) {
        for (U32 l = 1; l < OutputLevels; ++l) {
            averageLevel(out[l - 1], OutputSide >> (l - 1), out[l]);
        }
    } else {
        for (U32 l = 2; l < OutputLevels; ++l) {
            averageLevel(out[l - 1], OutputSide >> (l - 1), out[l]);
        }
    }
}

// One texel per light cell: each takes the sample at its cell's first corner.
void MaterialBlender::lightSquareCoarse(const U32* texels, S32 x, S32 y, const U16* lightMap,
                                        U16* out, U32 outX, U32 outY) {
    for (U32 j = 0; j < 2; ++j) {
        for (U32 i = 0; i < 2; ++i) {
            // The light map holds two samples per square along each axis, so square 5 reads
            // columns 10 and 11.
            const U16 sample = lightSample(lightMap, U32(x) * 2 + i, U32(y) * 2 + j);
            const U32 texel = texels[j * 2 + i];
            U32 lit[3];
            for (U32 c = 0; c < 3; ++c) {
                lit[c] = lightByte(channel(texel, c), S32(lightChannel(sample, c)) << 10);
            }
            out[(outY + j) * OutputSide + outX + i] =
                U16(pack5551(lit[0], lit[1], lit[2]) | ((lit[2] >> 2) & 1));
        }
    }
}

// Each of the square's 2 x 2 light cells interpolates its four corner samples across its
// texels; level 1 gets the average of each 2 x 2 group of lit texels.
void MaterialBlender::lightSquareFine(const U32* texels, S32 x, S32 y, U32 level,
                                      const U16* lightMap, U16* const* out, U32 outX, U32 outY) {
    const U32 q = 1u << (7 - level);
    // Texels along one light cell. A q of 32 gives 16 texels and a shift of 4, and the 32 x 32 lit
    // texels just fill the lit array.
    const U32 half = q / 2;
    const U32 shift = log2Of(half);
    U8 lit[ScratchPixels][3];
    for (U32 cj = 0; cj < 2; ++cj) {
        for (U32 ci = 0; ci < 2; ++ci) {
            const U32 column = U32(x) * 2 + ci;
            const U32 row = U32(y) * 2 + cj;
            const U16 s00 = lightSample(lightMap, column, row);
            const U16 s10 = lightSample(lightMap, column + 1, row);
            const U16 s01 = lightSample(lightMap, column, row + 1);
            const U16 s11 = lightSample(lightMap, column + 1, row + 1);
            for (U32 c = 0; c < 3; ++c) {
                const S32 l00 = S32(lightChannel(s00, c)) << 10;
                const S32 l10 = S32(lightChannel(s10, c)) << 10;
                const S32 l01 = S32(lightChannel(s01, c)) << 10;
                const S32 l11 = S32(lightChannel(s11, c)) << 10;
                // The ten extra fraction bits make these divisions exact: with half at most 16,
                // dividing a multiple of 1024 by 16 twice leaves no remainder, so the light does
                // not drift across a cell.
                const S32 leftStep = (l01 - l00) >> shift;
                const S32 rightStep = (l11 - l10) >> shift;
                for (U32 tj = 0; tj < half; ++tj) {
                    const S32 left = l00 + S32(tj) * leftStep;
                    const S32 right = l10 + S32(tj) * rightStep;
                    const S32 step = (right - left) >> shift;
                    for (U32 ti = 0; ti < half; ++ti) {
                        const U32 tx = ci * half + ti;
                        const U32 ty = cj * half + tj;
                        const S32 light = left + S32(ti) * step;
                        // Neighbouring cells share their corner samples, so the light is
                        // continuous from cell to cell and from square to square.
                        lit[ty * q + tx][c] = U8(lightByte(channel(texels[ty * q + tx], c), light));
                    }
                }
            }
        }
    }
    for (U32 ty = 0; ty < q; ++ty) {
        for (U32 tx = 0; tx < q; ++tx) {
            const U8* p = lit[ty * q + tx];
            // The low bit marks the texel opaque in the 5551 format.
            out[0][(outY + ty) * OutputSide + outX + tx] = U16(pack5551(p[0], p[1], p[2]) | 1);
        }
    }
    const U32 side1 = OutputSide / 2;
    for (U32 ty = 0; ty < q; ty += 2) {
        for (U32 tx = 0; tx < q; tx += 2) {
            U32 sum[3] = {0, 0, 0};
            for (U32 k = 0; k < 4; ++k) {
                // The two bits of k choose the row and the column within the group. Averaging the
                // lit bytes rather than packed texels keeps more precision: 7, 7, 7, 15 average to
                // 9, which packs to 1, while their packed values 0, 0, 0, 1 would average to 0.
                const U8* p = lit[(ty + (k >> 1)) * q + tx + (k & 1)];
                for (U32 c = 0; c < 3; ++c) {
                    sum[c] += p[c];
                }
            }
            // q is even, so the square's offsets and steps are even too and halve exactly to their
            // place in level 1.
            out[1][((outY + ty) / 2) * side1 + (outX + tx) / 2] = U16(
                pack5551(saturate(sum[0] >> 2), saturate(sum[1] >> 2), saturate(sum[2] >> 2)) | 1);
        }
    }
}
