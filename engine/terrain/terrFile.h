// TerrainFile: one ".ter" terrain in memory: the 256 x 256 height grid, the square materials
// and flags, up to eight named materials with their alpha maps, two free script texts, and
// the structures derived from them (the nine-level grid-block tree of height ranges, the
// detail chunks and the material summary). The reader, the writer and every rebuild live
// here; the grid repeats without end, so every coordinate is taken modulo 256.
//
// File layout (little-endian, sections back to back):
//   u8 version (3 written; 0..3 read)
//   65536 x u16 heights, row by row
//   65536 x u8 material bytes: bits 0-2 the material index, bit 7 the Modified mark
//   8 sized strings: material names (length 0 = none)
//   versions 0, 2, 3: one 65536-byte alpha map per non-empty name, in name order
//   version 3: u32 length + bytes of the texture script, then of the heightfield script
#pragma once

#include "core/resManager.h"
#include "core/stringTable.h"
#include "platform/types.h"

class Stream;

// One block of the grid-block tree (level 0: one square).
struct GridBlock {
    // flags
    static constexpr U16 SplitMain = 0x0001; // split along (x, y)-(x + size, y + size)
    static constexpr U16 AllEmpty = 0x0002;
    static constexpr U16 HasEmpty = 0x0004;
    static constexpr U16 MaterialShift = 3; // material m present: 0x0008 << m
    static constexpr U16 MaterialBits = 0x07F8;

    U16 minHeight = 0; // raw height units
    U16 maxHeight = 0;
    U16 splitError = 0;
    U16 flags = 0;
};
static_assert(sizeof(GridBlock) == 8, "four u16");

// The height errors of one 4 x 4-square chunk at three coarser spacings, and its holes.
struct DetailChunk {
    U16 error1 = 0;
    U16 error2 = 0;
    U16 error3 = 0;
    U16 emptyMask = 0; // bit 4 x row + column: that square is empty
};
static_assert(sizeof(DetailChunk) == 8, "four u16");

class TerrainFile : public ResourceInstance {
public:
    static constexpr U32 BlockSize = 256;
    static constexpr U32 BlockShift = 8;
    static constexpr U32 BlockMask = 255;
    static constexpr U32 SquareCount = BlockSize * BlockSize;
    static constexpr U32 MaterialGroups = 8;
    static constexpr U32 TreeLevels = 9;
    static constexpr U32 GridBlockCount = 87381; // 1 + 4 + ... + 65536
    static constexpr U32 ChunkShift = 2;         // a chunk is 4 x 4 squares
    static constexpr U32 ChunkSide = BlockSize >> ChunkShift;
    static constexpr U32 SummarySide = BlockSize / 2;
    static constexpr U8 FileVersion = 3;
    // Height units per world unit.
    static constexpr F32 HeightScale = 32.0f;

    // squareFlags
    static constexpr U16 Empty = 0x0008;
    static constexpr U16 Modified = 0x0080;
    // The material byte's index bits.
    static constexpr U8 MaterialIndexMask = 0x07;

    TerrainFile();
    ~TerrainFile() override;

    // Reads a whole file; null when the version is above 3 or the data is cut short.
    static TerrainFile* read(Stream& stream);
    // Writes the file through the resource manager; true when every write succeeded.
    // Names whose alpha map is all zero are cleared in memory as well as in the file.
    bool save(const char* path);
    // Writes the file's bytes to an open stream (what save writes).
    bool write(Stream& stream);

    // Rebuilds the detail chunks, the whole tree and the material summary.
    void buildHeightTree();
    void buildDetailChunk(U32 chunkX, U32 chunkY);
    // After the heights of squares x0..x1, y0..y1 changed: chunks and height ranges.
    void updateHeightTreeRegion(S32 x0, S32 y0, S32 x1, S32 y1);
    // After the alpha maps in the range changed: the material bits of levels 0 and 1.
    void updateMaterialFlagsRegion(S32 x0, S32 y0, S32 x1, S32 y1);
    // After Empty bits changed: chunk masks and every block's AllEmpty.
    void rebuildEmptyFlags();

    void setTextureScript(const char* text);
    void setHeightfieldScript(const char* text);
    const char* getTextureScript() const { return textureScript ? textureScript : ""; }
    const char* getHeightfieldScript() const { return heightfieldScript ? heightfieldScript : ""; }

    // ---- Wrapped access ----
    // The grid coordinate below a float (its floor), held within +-2^30 and 0 for NaN, so
    // that any point converts safely.
    static S32 gridCoord(F32 value);
    static U32 squareIndex(S32 x, S32 y) {
        return ((U32(y) & BlockMask) << BlockShift) | (U32(x) & BlockMask);
    }
    U16 height(S32 x, S32 y) const { return heights[squareIndex(x, y)]; }
    U16 squareFlag(S32 x, S32 y) const { return squareFlags[squareIndex(x, y)]; }
    bool isEmpty(S32 x, S32 y) const { return (squareFlag(x, y) & Empty) != 0; }
    // The block of the level that holds square (x, y).
    GridBlock& gridBlock(U32 level, S32 x, S32 y) {
        const U32 side = BlockSize >> level;
        const U32 bx = (U32(x) & BlockMask) >> level;
        const U32 by = (U32(y) & BlockMask) >> level;
        return gridLevels[level][by * side + bx];
    }
    const GridBlock& gridBlock(U32 level, S32 x, S32 y) const {
        return const_cast<TerrainFile*>(this)->gridBlock(level, x, y);
    }
    // A new all-zero alpha map for the slot unless it has one; false when none could be made.
    bool ensureAlphaMap(U32 slot);

    U16 heights[SquareCount];
    U8 materialIndex[SquareCount];
    GridBlock gridBlocks[GridBlockCount];
    GridBlock* gridLevels[TreeLevels];
    DetailChunk detailChunks[ChunkSide * ChunkSide];
    U16 materialSummary[SummarySide * SummarySide];
    char* textureScript = nullptr;
    char* heightfieldScript = nullptr;
    U16 squareFlags[SquareCount];
    StringTableEntry materialNames[MaterialGroups];
    U8* alphaMaps[MaterialGroups];

private:
    // The material bits of square (x, y) from its four corner alphas.
    U16 squareMaterialBits(S32 x, S32 y) const;
    void buildLevel(U32 level);
    U16 chunkEmptyMask(U32 chunkX, U32 chunkY) const;
};

// The ".ter" create function the resource manager calls.
ResourceInstance* constructTerrainFile(Stream& stream);
