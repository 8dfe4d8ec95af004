// TerrainFile: the grid-block tree, the detail chunks, the material summary and their
// region updates after editing.
#include "terrain/terrFile.h"

#include <cmath>
#include <cstdlib>

namespace {

// A plane over a block in block-local coordinates: z = base + dx i + dy j (raw units).
struct BlockPlane {
    F32 base;
    F32 dx;
    F32 dy;
    // The difference is cut to whole raw units and capped at 65535, so the largest error of a
    // block still fits the 16-bit splitError.
    U32 errorAt(U32 i, U32 j, U16 height) const {
        const F32 error = std::fabs(base + dx * F32(i) + dy * F32(j) - F32(height));
        return error > 65535.0f ? 65535u : U32(error);
    }
};

// What one block's visit gathers.
struct BlockSurvey {
    // The extremes start reversed so that the first height replaces both. allEmpty likewise starts
    // true and falls at the first square that is not empty.
    U16 minHeight = 0xFFFF;
    U16 maxHeight = 0;
    bool hasEmpty = false;
    bool allEmpty = true;
    U32 mainError = 0;
    U32 otherError = 0;
};

// How far the height at m lies from the middle of the straight line between p and q, in raw units.
// The mean rounds down: heights 10 and 13 give 11, so a real height of 15 is an error of 4.
U32 midpointError(const TerrainFile& file, S32 px, S32 py, S32 qx, S32 qy, S32 mx, S32 my) {
    const S32 mean = (S32(file.height(px, py)) + S32(file.height(qx, qy))) >> 1;
    return U32(std::abs(mean - S32(file.height(mx, my))));
}

U32 maxOf(U32 a, U32 b) {
    return a > b ? a : b;
}

BlockSurvey surveyBlock(const TerrainFile& file, S32 x0, S32 y0, U32 size) {
    const F32 s = F32(size);
    const F32 h00 = file.height(x0, y0);
    const F32 h01 = file.height(x0, y0 + size);
    const F32 h11 = file.height(x0 + size, y0 + size);
    const F32 h10 = file.height(x0 + size, y0);
    // Main split: A1 holds corner (0, s), A2 corner (s, 0). Other split: B1 holds (0, 0),
    // B2 (s, s).
    const BlockPlane a1 = {h00, (h11 - h01) / s, (h01 - h00) / s};
    // Each plane passes through the three corners of its triangle, with one slope taken along each
    // axis.
    const BlockPlane a2 = {h00, (h10 - h00) / s, (h11 - h10) / s};
    const BlockPlane b1 = {h00, (h10 - h00) / s, (h01 - h00) / s};
    // This triangle does not contain (0, 0), so its base is extrapolated from the other corners.
    // At (s, s) the slopes add 2 h11 - h01 - h10 to it, which leaves h11.
    const BlockPlane b2 = {h10 + h01 - h11, (h11 - h01) / s, (h11 - h10) / s};
    BlockSurvey survey;
    // Heights run to size inclusive because a block shares its far edges with its neighbours,
    // while only size x size squares belong to it; that is why the empty test below skips the last
    // row and column.
    for (U32 j = 0; j <= size; ++j) {
        for (U32 i = 0; i <= size; ++i) {
            const U16 h = file.height(x0 + i, y0 + j);
            survey.minHeight = h < survey.minHeight ? h : survey.minHeight;
            survey.maxHeight = h > survey.maxHeight ? h : survey.maxHeight;
            if (i < size && j < size) {
                const bool empty = file.isEmpty(x0 + i, y0 + j);
                survey.hasEmpty = survey.hasEmpty || empty;
                survey.allEmpty = survey.allEmpty && empty;
            }
            // Each height is measured against the triangle it lies in, once for each way of
            // splitting. On the diagonal both triangles apply and the larger error counts.
            U32 mainError = i < j   ? a1.errorAt(i, j, h)
                            : i > j ? a2.errorAt(i, j, h)
                                    : maxOf(a1.errorAt(i, j, h), a2.errorAt(i, j, h));
            U32 otherError = i + j < size   ? b1.errorAt(i, j, h)
                             : i + j > size ? b2.errorAt(i, j, h)
                                            : maxOf(b1.errorAt(i, j, h), b2.errorAt(i, j, h));
            survey.mainError = maxOf(survey.mainError, mainError);
            survey.otherError = maxOf(survey.otherError, otherError);
        }
    }
    return survey;
}

} // namespace

// Levels 1 to 3 read the split of the level above, so levels must be built from the coarsest down.
// The flags are overwritten as a whole, which also drops material bits; buildHeightTree() adds
// those afterwards.
void TerrainFile::buildLevel(U32 level) {
    const U32 side = BlockSize >> level;
    const U32 size = 1u << level;
    for (U32 bx = 0; bx < side; ++bx) {
        for (U32 by = 0; by < side; ++by) {
            const S32 x0 = S32(bx * size);
            const S32 y0 = S32(by * size);
            const BlockSurvey survey = surveyBlock(*this, x0, y0, size);
            GridBlock& block = gridLevels[level][by * side + bx];
            block.minHeight = survey.minHeight;
            block.maxHeight = survey.maxHeight;
            block.flags = U16((survey.allEmpty ? GridBlock::AllEmpty : 0) |
                              (survey.hasEmpty ? GridBlock::HasEmpty : 0));
            // The checkerboard: split along the main diagonal where x + y is even.
            const bool checker = (bx & 1) == (by & 1);
            // The split with the smaller worst error wins, and a tie goes to the other diagonal.
            // This choice stands unless one of the cases below replaces it.
            bool splitMain = survey.mainError < survey.otherError;
            if (level == 0) {
                // A single square has no heights beyond its corners, so both errors are 0 and
                // could not decide the split.
                splitMain = checker;
            } else if (level <= 3) {
                // On levels 1 to 3 the checkerboard wins where it agrees with the parent's split;
                // elsewhere the choice by error stays. For bx = 2, by = 4 the checkerboard says
                // main, so a parent split along main settles it, whatever the errors are.
                const bool parentMain =
                    (gridBlock(level + 1, x0, y0).flags & GridBlock::SplitMain) != 0;
                if (checker == parentMain) {
                    splitMain = checker;
                }
            }
            if (splitMain) {
                block.flags |= GridBlock::SplitMain;
            }
            // The stored error belongs to the split that was chosen, which need not be the smaller
            // of the two when the checkerboard decided.
            block.splitError = U16(splitMain ? survey.mainError : survey.otherError);
        }
    }
}

// A material group counts for a square as soon as one of its four corners has a nonzero weight;
// groups without an alpha map are skipped. One changed sample therefore affects the squares at x -
// 1 and y - 1 as well.
U16 TerrainFile::squareMaterialBits(S32 x, S32 y) const {
    U16 bits = 0;
    const U32 corners[4] = {squareIndex(x, y), squareIndex(x + 1, y), squareIndex(x, y + 1),
                            squareIndex(x + 1, y + 1)};
    for (U32 m = 0; m < MaterialGroups; ++m) {
        const U8* map = alphaMaps[m];
        if (map && (map[corners[0]] | map[corners[1]] | map[corners[2]] | map[corners[3]])) {
            bits |= U16(1u << (GridBlock::MaterialShift + m));
        }
    }
    return bits;
}

void TerrainFile::buildHeightTree() {
    for (U32 cy = 0; cy < ChunkSide; ++cy) {
        for (U32 cx = 0; cx < ChunkSide; ++cx) {
            buildDetailChunk(cx, cy);
        }
    }
    // Coarsest level first, because buildLevel() looks up the parent's split on the fine levels.
    for (S32 level = TreeLevels - 1; level >= 0; --level) {
        buildLevel(U32(level));
    }
    // Must follow buildLevel(), which assigns the flags from scratch and would wipe these bits.
    for (U32 y = 0; y < BlockSize; ++y) {
        for (U32 x = 0; x < BlockSize; ++x) {
            gridLevels[0][y * BlockSize + x].flags |= squareMaterialBits(x, y);
        }
    }
    for (U32 y = 0; y < BlockSize; y += 2) {
        for (U32 x = 0; x < BlockSize; x += 2) {
            GridBlock& block = gridBlock(1, x, y);
            for (U32 k = 0; k < 4; ++k) {
                // Only bits above the lowest three are collected, so a child's own split and empty
                // flags do not leak into its parent. k runs through the four children: bit 0 is
                // the x step, bit 1 the y step.
                block.flags |= gridBlock(0, x + (k & 1), y + (k >> 1)).flags & ~U16(7);
            }
        }
    }
    // Copied last, once level 1 holds the bits of its four squares.
    for (U32 i = 0; i < SummarySide * SummarySide; ++i) {
        materialSummary[i] = gridLevels[1][i].flags;
    }
}

U16 TerrainFile::chunkEmptyMask(U32 chunkX, U32 chunkY) const {
    U16 mask = 0;
    for (U32 row = 0; row < 4; ++row) {
        for (U32 column = 0; column < 4; ++column) {
            if (isEmpty(S32(chunkX * 4 + column), S32(chunkY * 4 + row))) {
                // One bit per square, row by row from the lower corner: row 2, column 3 is bit 11.
                mask |= U16(1u << (4 * row + column));
            }
        }
    }
    return mask;
}

void TerrainFile::buildDetailChunk(U32 chunkX, U32 chunkY) {
    // Masking wraps the chunk coordinates, so an index just past an edge lands on the opposite
    // side. It relies on ChunkSide being a power of two.
    const S32 x0 = S32((chunkX & (ChunkSide - 1)) * 4);
    const S32 y0 = S32((chunkY & (ChunkSide - 1)) * 4);
    DetailChunk& chunk =
        detailChunks[(chunkY & (ChunkSide - 1)) * ChunkSide + (chunkX & (ChunkSide - 1))];
    // Error of keeping every second height: the odd points on rows and columns 0, 2 and 4 are
    // compared with the line between their even neighbours, 12 points in all.
    U32 error1 = 0;
    for (S32 t = 0; t <= 4; t += 2) {
        error1 = maxOf(error1, midpointError(*this, x0, y0 + t, x0 + 2, y0 + t, x0 + 1, y0 + t));
        error1 =
            maxOf(error1, midpointError(*this, x0 + 2, y0 + t, x0 + 4, y0 + t, x0 + 3, y0 + t));
        error1 = maxOf(error1, midpointError(*this, x0 + t, y0, x0 + t, y0 + 2, x0 + t, y0 + 1));
        error1 =
            maxOf(error1, midpointError(*this, x0 + t, y0 + 2, x0 + t, y0 + 4, x0 + t, y0 + 3));
    }
    // Adds the centres of the four 2 x 2 cells, each against both diagonals, so the result covers
    // either way of splitting the cell. Starting from error1 keeps the errors from ever decreasing
    // from one step to the next.
    U32 error2 = error1;
    for (S32 cy = 0; cy <= 2; cy += 2) {
        for (S32 cx = 0; cx <= 2; cx += 2) {
            const S32 ax = x0 + cx;
            const S32 ay = y0 + cy;
            error2 = maxOf(error2, midpointError(*this, ax, ay, ax + 2, ay + 2, ax + 1, ay + 1));
            error2 = maxOf(error2, midpointError(*this, ax + 2, ay, ax, ay + 2, ax + 1, ay + 1));
        }
    }
    // Adds the middles of the chunk's four outer edges, as if only its corners were kept along
    // them.
    U32 error3 = error2;
    error3 = maxOf(error3, midpointError(*this, x0, y0, x0 + 4, y0, x0 + 2, y0));
    error3 = maxOf(error3, midpointError(*this, x0, y0 + 4, x0 + 4, y0 + 4, x0 + 2, y0 + 4));
    error3 = maxOf(error3, midpointError(*this, x0, y0, x0, y0 + 4, x0, y0 + 2));
    error3 = maxOf(error3, midpointError(*this, x0 + 4, y0, x0 + 4, y0 + 4, x0 + 4, y0 + 2));
    // The casts lose nothing: the difference between a 16-bit height and the mean of two others is
    // at most 65535.
    chunk.error1 = U16(error1);
    chunk.error2 = U16(error2);
    chunk.error3 = U16(error3);
    chunk.emptyMask = chunkEmptyMask(U32(x0) >> ChunkShift, U32(y0) >> ChunkShift);
}

// Takes an inclusive range of changed heights. Chunks and min/max heights are refreshed, while the
// blocks' flags and splitError keep the values of the last full build.
void TerrainFile::updateHeightTreeRegion(S32 x0, S32 y0, S32 x1, S32 y1) {
    // The range starts one lower because a height on a chunk's border is also the far edge of the
    // chunk before it: a change at 8 touches chunk 1, heights 4 to 8, and chunk 2. An edit at 0
    // gives chunk -1, which the mask turns into the last one.
    for (S32 cy = (y0 - 1) >> ChunkShift; cy <= y1 >> ChunkShift; ++cy) {
        for (S32 cx = (x0 - 1) >> ChunkShift; cx <= x1 >> ChunkShift; ++cx) {
            buildDetailChunk(U32(cx) & (ChunkSide - 1), U32(cy) & (ChunkSide - 1));
        }
    }
    for (S32 y = y0 - 1; y <= y1; ++y) {
        for (S32 x = x0 - 1; x <= x1; ++x) {
            const U16 corners[4] = {height(x, y), height(x + 1, y), height(x, y + 1),
                                    height(x + 1, y + 1)};
            GridBlock& block = gridBlock(0, x, y);
            block.minHeight = block.maxHeight = corners[0];
            for (U16 h : corners) {
                block.minHeight = h < block.minHeight ? h : block.minHeight;
                block.maxHeight = h > block.maxHeight ? h : block.maxHeight;
            }
        }
    }
    // Finest level first: each block takes its extremes from four children, which must already be
    // up to date. No heights are read again, so the cost per block is the same on all levels.
    for (U32 level = 1; level < TreeLevels; ++level) {
        const U32 size = 1u << level;
        const U32 half = size >> 1;
        for (S32 by = (y0 - 1) >> level; by <= y1 >> level; ++by) {
            for (S32 bx = (x0 - 1) >> level; bx <= x1 >> level; ++bx) {
                const S32 x = bx * S32(size);
                const S32 y = by * S32(size);
                GridBlock& block = gridBlock(level, x, y);
                block.minHeight = 0xFFFF;
                block.maxHeight = 0;
                for (U32 k = 0; k < 4; ++k) {
                    const GridBlock& child =
                        gridBlock(level - 1, x + S32((k & 1) * half), y + S32((k >> 1) * half));
                    block.minHeight =
                        child.minHeight < block.minHeight ? child.minHeight : block.minHeight;
                    block.maxHeight =
                        child.maxHeight > block.maxHeight ? child.maxHeight : block.maxHeight;
                }
            }
        }
    }
}

void TerrainFile::updateMaterialFlagsRegion(S32 x0, S32 y0, S32 x1, S32 y1) {
    for (S32 y = y0 - 1; y <= y1; ++y) {
        for (S32 x = x0 - 1; x <= x1; ++x) {
            GridBlock& square = gridBlock(0, x, y);
            // The lowest three bits are kept, since the split and empty state do not depend on
            // materials. The rest is replaced, so on level 0 a material that was painted away does
            // lose its bit.
            square.flags = U16((square.flags & 7) | squareMaterialBits(x, y));
        }
    }
    // Bits are only added on level 1.
    for (S32 y = (y0 - 2) >> 1; y <= (y1 + 1) >> 1; ++y) {
        for (S32 x = (x0 - 2) >> 1; x <= (x1 + 1) >> 1; ++x) {
            GridBlock& block = gridBlock(1, x * 2, y * 2);
            for (U32 k = 0; k < 4; ++k) {
                block.flags |= gridBlock(0, x * 2 + S32(k & 1), y * 2 + S32(k >> 1)).flags &
                               GridBlock::MaterialBits;
            }
        }
    }
}

// Recomputes the empty state after squares were emptied or filled, without touching heights.
// Levels go from fine to coarse because each one reads the AllEmpty flags just written below it.
void TerrainFile::rebuildEmptyFlags() {
    for (U32 cy = 0; cy < ChunkSide; ++cy) {
        for (U32 cx = 0; cx < ChunkSide; ++cx) {
            detailChunks[cy * ChunkSide + cx].emptyMask = chunkEmptyMask(cx, cy);
        }
    }
    // A block is all empty when its four children are (level 0: when its square is).
    for (U32 level = 0; level < TreeLevels; ++level) {
        const U32 side = BlockSize >> level;
        // Level 0 has no children, and the guard avoids a shift by level - 1 there.
        const U32 half = level ? 1u << (level - 1) : 0;
        for (U32 by = 0; by < side; ++by) {
            for (U32 bx = 0; bx < side; ++bx) {
                const S32 x = S32(bx << level);
                const S32 y = S32(by << level);
                bool allEmpty = true;
                if (level == 0) {
                    allEmpty = isEmpty(x, y);
                } else {
                    // Stops at the first child that is not all empty.
                    for (U32 k = 0; k < 4 && allEmpty; ++k) {
                        allEmpty =
                            (gridBlock(level - 1, x + S32((k & 1) * half), y + S32((k >> 1) * half))
                                 .flags &
                             GridBlock::AllEmpty) != 0;
                    }
                }
                GridBlock& block = gridLevels[level][by * side + bx];
                // Changes this one bit, so the split and material bits survive.
                block.flags = U16(allEmpty ? block.flags | GridBlock::AllEmpty
                                           : block.flags & ~GridBlock::AllEmpty);
            }
        }
    }
}
