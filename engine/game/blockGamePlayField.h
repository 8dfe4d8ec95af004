// The falling-block games' data: a grid of 12-bit cells (colour, mark, outline bits) with
// masked access, overlay and flood fill; a piece of four 4 x 4 frames read from text; and
// the record placing a dictionary piece on a station's grid. Both travel in the station's
// ghost update.
#pragma once

#include "core/vector.h"
#include "game/blockGameBase.h"
#include "math/mPoint.h"

class BitStream;

class BlockGameBase::PlayField {
public:
    static constexpr U32 MaxCells = 512;
    static constexpr S32 MinOffset = -1024;
    static constexpr S32 MaxOffset = 1023;
    static constexpr U32 ValueLimit = 4096;
    static constexpr U32 ColorMask = 7;
    static constexpr U32 MarkedMask = 8;
    static constexpr U32 OutlineMask = 0xFF0;
    static constexpr U32 AllBits = 0xFFFFFFFFu;

    struct Rect {
        S32 x = 0;
        S32 y = 0;
        S32 width = 0;
        S32 height = 0;
    };

    // Refuses (with an error, changing nothing) more than MaxCells cells; else clears.
    bool setExtent(U32 width, U32 height);
    bool setOffset(S32 x, S32 y);
    U32 width() const { return mWidth; }
    U32 height() const { return mHeight; }
    U32 cellCount() const { return U32(mCells.size()); }
    const Point2I& offset() const { return mOffset; }

    bool setCell(U32 index, U32 value, U32 mask = AllBits);
    bool setCell(S32 x, S32 y, U32 value, U32 mask = AllBits);
    bool setCell(const Point2I& point, U32 value, U32 mask = AllBits);
    // Outside the grid: 0 with an error.
    U32 getCell(U32 index, U32 mask = AllBits) const;
    U32 getCell(S32 x, S32 y, U32 mask = AllBits) const;
    U32 getCell(const Point2I& point, U32 mask = AllBits) const;
    void setAllCells(U32 value, U32 mask = AllBits);
    bool contains(const Point2I& point) const;

    // Lays source at position (both offsets applied); the count of its cells (under mask)
    // that land outside or on an occupied cell. Unless testing, copies them in.
    U32 overlay(const PlayField& source, const Point2I& position, bool testOnly,
                U32 mask = AllBits);
    // The size of the group connected to start whose (value & compareMask) is match; each
    // of its cells takes newValue under setMask.
    U32 floodFill(const Point2I& start, U32 match, U32 newValue, U32 compareMask, U32 setMask,
                  bool diagonals);
    // The cells above (column, row) move down one; with collapse, they also close gaps.
    void removeCell(S32 column, S32 row, bool collapse);
    // Removes every cell whose (value & mask) is mask; the number removed.
    U32 removeMarked(U32 mask, bool collapse);
    void recomputeOccupiedBounds();
    const Rect& occupiedBounds() const { return mBounds; }
    // Left, bottom, right, top: the empty columns and rows around the occupied bounds.
    S32 marginLeft() const { return mMarginLeft; }
    S32 marginBottom() const { return mMarginBottom; }
    S32 marginRight() const { return mMarginRight; }
    S32 marginTop() const { return mMarginTop; }
    const Rect& visibleRect() const { return mVisible; }
    void setVisibleSize(S32 width, S32 height) { mVisible = Rect{0, 0, width, height}; }

    void pack(BitStream* stream) const;
    // False on a refused extent or a stream error; the grid is then unchanged or cleared.
    bool unpack(BitStream* stream);

private:
    U32 fill(S32 x, S32 y, U32 match, U32 newValue, U32 compareMask, U32 setMask,
             bool diagonals);
    void store(U32 index, U32 value, U32 mask) {
        mCells[index] = (mCells[index] & ~mask) | (value & mask);
    }

    Vector<U32> mCells;
    Vector<U32> mMarks;
    U32 mWidth = 0;
    U32 mHeight = 0;
    Point2I mOffset;
    Rect mBounds;
    S32 mMarginLeft = 0;
    S32 mMarginBottom = 0;
    S32 mMarginRight = 0;
    S32 mMarginTop = 0;
    Rect mVisible;
};

class BlockGameBase::Piece {
public:
    static constexpr U32 FrameCount = 4;

    // Four frames of width x height from text, each row by row from the top; "." pairs are
    // empty cells, any other pair a filled one. False (piece unchanged) on a refused text.
    bool setFrames(U32 width, U32 height, const char* text);
    const PlayField& frame(U32 orientation) const { return mFrames[orientation % FrameCount]; }

    U32 colorNumber = 0;

private:
    PlayField mFrames[FrameCount];
};

struct BlockGameBase::ActivePiece {
    static constexpr U32 IndexBits = 5;
    static constexpr U32 OrientationBits = 3;
    static constexpr U32 PositionBits = 10;
    static constexpr U32 ColorBits = 5;

    S32 indexInDictionary = -1;
    S32 x = 0;
    S32 y = 0;
    S32 orientation = 0;
    U32 colorNumber = 0;

    // Any value, reduced into 0-3.
    void setOrientation(S32 value) { orientation = ((value % 4) + 4) % 4; }
    // The dictionary frame of the orientation with its cells in colour colorNumber + 1;
    // false for no piece or an index past the dictionary.
    bool takeFrame(PlayField& out) const;
    void pack(BitStream* stream) const;
    void unpack(BitStream* stream);
};
