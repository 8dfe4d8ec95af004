// FluidSurface: placing on the grid, the coverage pyramid that follows the shore, the
// liquid test and the frustum planes.
#include "terrain/fluidSurface.h"

#include "platform/platformTime.h"

#include <algorithm>
#include <cmath>
#include <utility>

// All surfaces share these buffers, so one surface's tessellation must be drawn before another's
// replaces it. The 16-bit indices can reach at most 65536 vertices.
std::vector<FluidSurface::Vertex> FluidSurface::smVertices;
std::vector<U16> FluidSurface::smIndices;
U32 FluidSurface::smInstances = 0;

static_assert(sizeof(FluidSurface::Vertex) == 92, "the vertex streams use 92-byte strides");

namespace {

// Byte offset of each level of a coverage mask.
const U32 LevelOffsets[6] = {0, 1, 2, 4, 12, 44};

// For example, 13 with step 8 gives 20 / 8 * 8 = 16. Negative values round towards zero, and setup
// then raises any result of zero or less to one block.
S32 roundUp(S32 value, S32 step) {
    return (value + step - 1) / step * step;
}

// 2^30: the sums and products the grid makes of a bounded whole number fit in S32.
constexpr F32 WholeBound = 1073741824.0f;

} // namespace

FluidSurface::FluidSurface() {
    ++smInstances;
    mStartMs = getRealMilliseconds();
    // Every block counts as dry until the coverage is built.
    std::fill(std::begin(mDry), std::end(mDry), 0xFF);
}

FluidSurface::~FluidSurface() {
    if (--smInstances == 0) {
        // Swapping with an empty temporary releases the memory when the last surface goes; clear()
        // would keep the capacity.
        std::vector<Vertex>().swap(smVertices);
        std::vector<U16>().swap(smIndices);
    }
}

// x and y must be below 2^level, which is not checked. At level 5, (3, 2) is bit 67: byte 44 + 8,
// bit 3.
bool FluidSurface::maskBit(const U8* mask, U32 level, U32 x, U32 y) {
    const U32 bit = x + (y << level);
    return (mask[LevelOffsets[level] + (bit >> 3)] >> (bit & 7)) & 1;
}

void FluidSurface::setMaskBit(U8* mask, U32 level, U32 x, U32 y, bool on) {
    const U32 bit = x + (y << level);
    U8& byte = mask[LevelOffsets[level] + (bit >> 3)];
    byte = on ? U8(byte | (1 << (bit & 7))) : U8(byte & ~(1 << (bit & 7)));
}

// Converting a NaN or an out-of-range float to an integer is undefined, so both are dealt with
// before the cast. The fraction is cut off towards zero.
S32 FluidSurface::boundedWhole(F32 value) {
    if (std::isnan(value)) {
        return 0;
    }
    return S32(std::clamp(value, -WholeBound, WholeBound));
}

// The rectangle is both input and output: it comes back snapped to the grid actually used. An x of
// 100 becomes square 13, so 104; a width of 300 becomes 38 squares, rounded up to 40, so 320.
void FluidSurface::setup(F32& x, F32& y, F32& width, F32& height, const Settings& settings) {
    mSettings = settings;
    mSettings.surfaceOpacity = std::clamp(settings.surfaceOpacity, 0.0f, 1.0f);
    // Taken from the size as passed in, before it is snapped below; a zero size gives 0 and avoids
    // the division.
    mInverseWidth = width != 0.0f ? 1.0f / width : 0.0f;
    mInverseHeight = height != 0.0f ? 1.0f / height : 0.0f;
    mDrift = Point2F();
    mQuarterWave = settings.waveMagnitude * 0.25f;

    mOriginX = std::clamp(boundedWhole(x * 0.125f + 0.5f), 0, 2040);
    mOriginY = std::clamp(boundedWhole(y * 0.125f + 0.5f), 0, 2040);
    S32 d = boundedWhole(width * 0.125f + 0.5f);
    S32 e = boundedWhole(height * 0.125f + 0.5f);
    // Up to 128 squares a side, blocks are 4 squares wide; beyond that on either axis both use
    // blocks of 8. Either way a side has at most 32 blocks, which is what level 5 of the masks can
    // hold.
    mFine = !(d > 128 || e > 128);
    if (!mFine) {
        auto coarseSize = [](S32 squares) {
            squares = roundUp(squares, 8);
            // Sizes over the limit are cut to 256: 300 rounds up to 304 and becomes 256. The lower
            // bound matters when only the other axis is large.
            if (squares > 248 && squares != 256) {
                squares = 256;
            }
            return squares <= 0 ? 8 : squares;
        };
        d = coarseSize(d);
        e = coarseSize(e);
        mBlocksX = d / 8;
        mBlocksY = e / 8;
    } else {
        d = roundUp(d, 4);
        e = roundUp(e, 4);
        d = d <= 0 ? 4 : d;
        e = e <= 0 ? 4 : e;
        mBlocksX = d / 4;
        mBlocksY = e / 4;
    }
    // Five offsets divide a block's side into quarters: 0 to 32 units for fine blocks, 0 to 64 for
    // coarse ones.
    const F32 step = mFine ? 8.0f : 16.0f;
    for (U32 i = 0; i < 5; ++i) {
        mBlockOffsets[i] = step * F32(i);
    }
    mSizeX = d;
    mSizeY = e;
    x = F32(mOriginX * 8);
    y = F32(mOriginY * 8);
    width = F32(d * 8);
    height = F32(e * 8);
    // Has to come last, as it reads the origin, size, block counts and settings stored above.
    buildCoverage();
}

void FluidSurface::setTerrainHeights(const U16* heights) {
    // Only the pointer is kept, so the heights must outlive their use here: setup reads them
    // again. Null makes the whole surface wet.
    mTerrainHeights = heights;
    buildCoverage();
}

void FluidSurface::setTextures(const TextureHandle textures[TextureCount]) {
    for (U32 i = 0; i < TextureCount; ++i) {
        mTextures[i] = textures[i];
    }
}

void FluidSurface::setFrustumPlanes(const Plane3F planes[6]) {
    for (U32 i = 0; i < 6; ++i) {
        mPlanes[i] = planes[i];
        if (i < 5) {
            // The first five planes are moved outwards by half the wave magnitude so waves at the
            // border are not culled; the sixth stays as given. The magnitude comes from the stored
            // settings, so a later setup with other waves needs the planes set again.
            mPlanes[i].d += mSettings.waveMagnitude * 0.5f;
        }
    }
}

void FluidSurface::setFog(const ColorF& color, F32 farDistance) {
    mFogColor = ColorF(color.red, color.green, color.blue, 1.0f);
    mFogFar = farDistance;
}

// Zero means inside all six planes. If the codes of several points share a set bit, those points
// all lie outside the same plane.
U32 FluidSurface::frustumOutcode(const Point3F& point) const {
    U32 code = 0;
    for (U32 i = 0; i < 6; ++i) {
        if (mPlanes[i].distanceTo(point) < 0.0f) {
            code |= 1u << i;
        }
    }
    return code;
}

bool FluidSurface::isWaterAt(F32 x, F32 y) const {
    // Blocks are 32 or 64 units wide, and the position wraps every 2048 units. With fine blocks
    // and the origin at 104, x = 200 is 96 units in, block 3; x = 0 wraps to 1944, block 60, and
    // is rejected.
    const U32 shift = mFine ? 5 : 6;
    const U32 bx = U32((boundedWhole(x) - mOriginX * 8) & 2047) >> shift;
    const U32 by = U32((boundedWhole(y) - mOriginY * 8) & 2047) >> shift;
    return bx < MaxBlocks && by < MaxBlocks && fullBit(5, bx, by);
}

void FluidSurface::updateTime() {
    // Whole milliseconds first, so the seconds keep their precision however long the
    // program runs.
    mTime = F32(getRealMilliseconds() - mStartMs) * 0.001f;
}

// ---- Coverage ---------------------------------------------------------------------------

namespace {

// Every wet sample 4-connected to the seed becomes dry; an explicit stack of spans, so a
// large lake cannot exhaust the call stack.
void floodFillDry(std::vector<U8>& samples, S32 columns, S32 rows, S32 seedX, S32 seedY) {
    auto wet = [&](S32 x, S32 y) { return samples[size_t(y) * columns + x] != 0; };
    if (!wet(seedX, seedY)) {
        return;
    }
    std::vector<std::pair<S32, S32>> stack;
    stack.emplace_back(seedX, seedY);
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        // A seed may have been dried by another span since it was pushed.
        if (!wet(x, y)) {
            continue;
        }
        S32 left = x;
        while (left > 0 && wet(left - 1, y)) {
            --left;
        }
        S32 right = x;
        while (right + 1 < columns && wet(right + 1, y)) {
            ++right;
        }
        // The run is dried before its neighbours are pushed, so no sample is spread from twice and
        // the loop ends.
        for (S32 i = left; i <= right; ++i) {
            samples[size_t(y) * columns + i] = 0;
        }
        for (S32 row : {y - 1, y + 1}) {
            if (row < 0 || row >= rows) {
                continue;
            }
            // One seed per wet run of the neighbouring row.
            bool inRun = false;
            // Only samples directly above or below the span count, not diagonal ones. Wet, wet,
            // dry, wet pushes columns 0 and 3; a run reaching past the span is widened when its
            // seed is popped.
            for (S32 i = left; i <= right; ++i) {
                const bool here = wet(i, row);
                if (here && !inRun) {
                    stack.emplace_back(i, row);
                }
                inRun = here;
            }
        }
    }
}

} // namespace

void FluidSurface::buildCoverage() {
    // Samples sit on the corners of the squares, hence one more than the squares on each axis.
    const S32 columns = mSizeX + 1;
    const S32 rows = mSizeY + 1;
    std::vector<U8> samples(size_t(columns) * rows, 1);
    if (mTerrainHeights) {
        // Heights are compared in 1/32 units at the level of the wave crests: a surface at 50 with
        // magnitude 2 gives 51 * 32 = 1632, and lower terrain is wet.
        const U16 level =
            U16(boundedWhole((mSettings.waveMagnitude * 0.5f + mSettings.surfaceHeight) * 32.0f) &
                0xFFFF);
        for (S32 i = 0; i < rows; ++i) {
            for (S32 j = 0; j < columns; ++j) {
                // The row fills the upper eight bits and the column the lower eight, so the 256 by
                // 256 map repeats: column 260 reads column 4.
                const U32 index =
                    (U32((i + mOriginY) << 8) & 0xFFFF) | (U32(j + mOriginX) & 255);
                samples[size_t(i) * columns + j] = mTerrainHeights[index] < level ? 1 : 0;
            }
        }
        // Flooding from every border sample dries all water that touches the edge, leaving only
        // enclosed lakes.
        if (mSettings.removeWetEdges) {
            for (S32 j = 0; j < columns; ++j) {
                floodFillDry(samples, columns, rows, j, 0);
                floodFillDry(samples, columns, rows, j, rows - 1);
            }
            for (S32 i = 0; i < rows; ++i) {
                floodFillDry(samples, columns, rows, 0, i);
                floodFillDry(samples, columns, rows, columns - 1, i);
            }
        }
    }
    std::fill(mDry + LevelOffsets[5], mDry + MaskBytes, 0xFF);
    const S32 n = mFine ? 4 : 8;
    for (S32 bi = 0; bi < mBlocksY; ++bi) {
        for (S32 bj = 0; bj < mBlocksX; ++bj) {
            bool anyWet = false;
            // The ranges include both ends, so neighbouring blocks share their edge samples: fine
            // block 0 reads rows 0 to 4 and block 1 rows 4 to 8. One wet sample on a shared edge
            // makes both wet.
            for (S32 i = bi * n; i <= bi * n + n && !anyWet; ++i) {
                for (S32 j = bj * n; j <= bj * n + n; ++j) {
                    if (samples[size_t(i) * columns + j]) {
                        anyWet = true;
                        break;
                    }
                }
            }
            if (anyWet) {
                setMaskBit(mDry, 5, U32(bj), U32(bi), false);
            }
        }
    }
    buildMaskPyramid();
}

// A coarse bit in mDry means everything below it is dry, in mFull that everything is wet; neither
// set means a mix. All coarse bits start set and each level 5 block clears the ones it
// contradicts. Block (5, 9) touches (2, 4), (1, 2), (0, 1), (0, 0) and (0, 0) at levels 4 down to
// 0. Blocks outside the surface stay dry, so a smaller surface never has a full root.
void FluidSurface::buildMaskPyramid() {
    std::fill(mDry, mDry + LevelOffsets[5], 0xFF);
    std::fill(mFull, mFull + LevelOffsets[5], 0xFF);
    for (U32 y = 0; y < MaxBlocks; ++y) {
        for (U32 x = 0; x < MaxBlocks; ++x) {
            const bool dry = dryBit(5, x, y);
            setMaskBit(mFull, 5, x, y, !dry);
            for (U32 k = 0; k < 5; ++k) {
                setMaskBit(dry ? mFull : mDry, 4 - k, x >> (k + 1), y >> (k + 1), false);
            }
        }
    }
}
