// BlockGameBase::PlayField: masked cell access, overlay, flood fill, removal and the grid's
// wire form.
#include "game/blockGamePlayField.h"

#include "core/bitStream.h"
#include "core/log.h"

#include <algorithm>

namespace {

// Holds a row-major grid of cells, each a packed value with the colour in its low three bits and
// the mark and outline bits above. Writes go through store, which changes just the bits under a
// mask, or straight into mCells when whole cells move or arrive from the stream. Bounds and
// margins are cached: setExtent and overlay refresh them, while after other edits the caller has
// to run recomputeOccupiedBounds before reading them. floodFill shares the mMarks scratch array
// with its recursive helper, and pack and unpack must keep the same field order and widths.
constexpr U32 SizeBits = 8;
constexpr U32 OffsetBits = 10;
constexpr U32 BlockGamePlayFieldColorBits = 3;
constexpr U32 HighBitsShift = 3;
constexpr U32 HighBits = 9;

} // namespace

using PlayField = BlockGameBase::PlayField;

bool PlayField::setExtent(U32 width, U32 height) {
    // The separate width and height tests catch products that wrap in 32 bits: 65536 x 65536
    // multiplies to 0 and would pass the first test alone.
    if (width * height > MaxCells || width > MaxCells || height > MaxCells) {
        Con::logError("BlockGameBase::PlayField::setExtent() num cells out of range.");
        return false;
    }
    mWidth = width;
    mHeight = height;
    mCells.clear();
    mMarks.clear();
    mCells.setSize(width * height);
    mMarks.setSize(width * height);
    recomputeOccupiedBounds();
    // A visible rectangle that still fits is kept, so a resize to the same extent, as unpack may
    // do, doesn't lose it: 10 x 20 survives in a grid of 10 x 23. A rectangle with no area, or one
    // that sticks out, becomes the whole grid.
    const bool keepVisible = mVisible.width > 0 && mVisible.height > 0 &&
                             mVisible.x + mVisible.width <= S32(width) &&
                             mVisible.y + mVisible.height <= S32(height);
    if (!keepVisible) {
        mVisible = Rect{0, 0, S32(width), S32(height)};
    }
    return true;
}

bool PlayField::setOffset(S32 x, S32 y) {
    const char* error = x < MinOffset   ? "X value too small."
                        : x > MaxOffset ? "X value too large."
                        : y < MinOffset ? "Y value too small."
                        : y > MaxOffset ? "Y value too large."
                                        : nullptr;
    if (error) {
        Con::logError("BlockGameBase::PlayField::setOffset() %s", error);
        return false;
    }
    mOffset = Point2I(x, y);
    return true;
}

// Bits of the cell outside mask survive and bits of value outside it are dropped: a cell of 11
// given value 4 under mask 7 becomes 12. The range test applies to the whole value, before
// masking.
bool PlayField::setCell(U32 index, U32 value, U32 mask) {
    if (index >= cellCount()) {
        Con::logError("BlockGameBase::PlayField::setCell() pos out of range.");
        return false;
    }
    if (value >= ValueLimit) {
        Con::logError("BlockGameBase::PlayField::setCell() value out of range.");
        return false;
    }
    store(index, value, mask);
    return true;
}

bool PlayField::setCell(S32 x, S32 y, U32 value, U32 mask) {
    if (x < 0 || x >= S32(mWidth)) {
        Con::logError("BlockGameBase::PlayField::setCell() x out of range.");
        return false;
    }
    if (y < 0 || y >= S32(mHeight)) {
        Con::logError("BlockGameBase::PlayField::setCell() y out of range.");
        return false;
    }
    if (value >= ValueLimit) {
        Con::logError("BlockGameBase::PlayField::setCell() value out of range.");
        return false;
    }
    // Rows are stored one after another, so (3, 2) in a grid 10 wide is index 23. Without the
    // checks above, x = 12 would land silently in the next row.
    store(U32(x) + U32(y) * mWidth, value, mask);
    return true;
}

bool PlayField::setCell(const Point2I& point, U32 value, U32 mask) {
    if (point.x < 0 || point.x >= S32(mWidth)) {
        Con::logError("BlockGameBase::PlayField::setCell() pos.x out of range.");
        return false;
    }
    if (point.y < 0 || point.y >= S32(mHeight)) {
        Con::logError("BlockGameBase::PlayField::setCell() pos.y out of range.");
        return false;
    }
    if (value >= ValueLimit) {
        Con::logError("BlockGameBase::PlayField::setCell() value out of range.");
        return false;
    }
    store(U32(point.x) + U32(point.y) * mWidth, value, mask);
    return true;
}

U32 PlayField::getCell(U32 index, U32 mask) const {
    if (index >= cellCount()) {
        Con::logError("BlockGameBase::PlayField::setCell() pos out of range.");
        return 0;
    }
    return mCells[index] & mask;
}

// The 0 returned for a bad position looks the same as an empty cell; contains tells them apart.
U32 PlayField::getCell(S32 x, S32 y, U32 mask) const {
    if (x < 0 || x >= S32(mWidth)) {
        Con::logError("BlockGameBase::PlayField::getCell() x out of range.");
        return 0;
    }
    if (y < 0 || y >= S32(mHeight)) {
        Con::logError("BlockGameBase::PlayField::getCell() y out of range.");
        return 0;
    }
    return mCells[U32(x) + U32(y) * mWidth] & mask;
}

U32 PlayField::getCell(const Point2I& point, U32 mask) const {
    if (point.x < 0 || point.x >= S32(mWidth)) {
        Con::logError("BlockGameBase::PlayField::getCell() pos.x out of range.");
        return 0;
    }
    if (point.y < 0 || point.y >= S32(mHeight)) {
        Con::logError("BlockGameBase::PlayField::getCell() pos.y out of range.");
        return 0;
    }
    return mCells[U32(point.x) + U32(point.y) * mWidth] & mask;
}

void PlayField::setAllCells(U32 value, U32 mask) {
    for (U32 index = 0; index < cellCount(); ++index) {
        setCell(index, value, mask);
    }
}

bool PlayField::contains(const Point2I& point) const {
    return point.x >= 0 && point.x < S32(mWidth) && point.y >= 0 && point.y < S32(mHeight);
}

U32 PlayField::overlay(const PlayField& source, const Point2I& position, bool testOnly,
                       U32 mask) {
    U32 collisions = 0;
    for (S32 sy = 0; sy < S32(source.mHeight); ++sy) {
        for (S32 sx = 0; sx < S32(source.mWidth); ++sx) {
            const U32 value = source.mCells[U32(sx) + U32(sy) * source.mWidth];
            if ((value & mask) == 0) {
                continue;
            }
            // Both grids' offsets count: at position 4, source column 1 with source offset -2 and
            // own offset 0 lands in column 3.
            const Point2I target(position.x + sx + source.mOffset.x - mOffset.x,
                                 position.y + sy + source.mOffset.y - mOffset.y);
            if (!contains(target)) {
                ++collisions;
                continue;
            }
            const U32 index = U32(target.x) + U32(target.y) * mWidth;
            // The old content is tested before store replaces it. An occupied cell is counted and,
            // unless testing, still overwritten, so a caller that wants no overlap has to make a
            // testOnly pass first.
            if ((mCells[index] & mask) != 0) {
                ++collisions;
            }
            if (!testOnly) {
                store(index, value, mask);
            }
        }
    }
    if (!testOnly) {
        recomputeOccupiedBounds();
    }
    return collisions;
}

U32 PlayField::floodFill(const Point2I& start, U32 match, U32 newValue, U32 compareMask,
                         U32 setMask, bool diagonals) {
    // Marks left by an earlier fill would make its cells look visited and cut this one short.
    std::fill(mMarks.begin(), mMarks.end(), 0);
    return fill(start.x, start.y, match, newValue, compareMask, setMask, diagonals);
}

// The grid holds at most 512 cells, which bounds the recursion.
U32 PlayField::fill(S32 x, S32 y, U32 match, U32 newValue, U32 compareMask, U32 setMask,
                    bool diagonals) {
    if (!contains(Point2I(x, y))) {
        return 0;
    }
    const U32 index = U32(x) + U32(y) * mWidth;
    if (mMarks[index]) {
        return 0;
    }
    // Marking before the comparison means a cell is handled at most once, even when newValue still
    // matches; without it two neighbours would call each other endlessly.
    mMarks[index] = 1;
    if ((mCells[index] & compareMask) != match) {
        return 0;
    }
    store(index, newValue, setMask);
    static const Point2I Steps[] = {{0, -1}, {-1, 0}, {1, 0},  {0, 1},
                                    {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    U32 count = 1;
    for (U32 i = 0; i < (diagonals ? 8u : 4u); ++i) {
        count += fill(x + Steps[i].x, y + Steps[i].y, match, newValue, compareMask, setMask,
                      diagonals);
    }
    return count;
}

void PlayField::removeCell(S32 column, S32 row, bool collapse) {
    if (!contains(Point2I(column, row))) {
        return;
    }
    S32 to = row;
    for (S32 from = row + 1; from < S32(mHeight); ++from) {
        const U32 value = mCells[U32(column) + U32(from) * mWidth];
        // Colour alone decides what a gap is. With A, B, empty, C from the bottom, removing A
        // leaves B, empty, C, empty; with collapse it leaves B, C, empty, empty.
        if (collapse && (value & ColorMask) == 0) {
            continue;
        }
        mCells[U32(column) + U32(to) * mWidth] = value;
        ++to;
    }
    for (; to < S32(mHeight); ++to) {
        mCells[U32(column) + U32(to) * mWidth] = 0;
    }
}

U32 PlayField::removeMarked(U32 mask, bool collapse) {
    U32 removed = 0;
    for (S32 x = 0; x < S32(mWidth); ++x) {
        // Going from the top down, a removal shifts only cells already tested. Going up, the cell
        // that drops into y would be skipped.
        for (S32 y = S32(mHeight) - 1; y >= 0; --y) {
            if ((mCells[U32(x) + U32(y) * mWidth] & mask) == mask) {
                removeCell(x, y, collapse);
                ++removed;
            }
        }
    }
    return removed;
}

void PlayField::recomputeOccupiedBounds() {
    S32 minX = S32(mWidth), minY = S32(mHeight), maxX = -1, maxY = -1;
    for (S32 y = 0; y < S32(mHeight); ++y) {
        for (S32 x = 0; x < S32(mWidth); ++x) {
            if (mCells[U32(x) + U32(y) * mWidth] & ColorMask) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
        }
    }
    // With no coloured cell the bounds cover the whole grid and each margin is its full width or
    // height; cells that hold only mark or outline bits count as empty.
    if (maxX < 0) {
        mBounds = Rect{0, 0, S32(mWidth), S32(mHeight)};
        mMarginLeft = S32(mWidth);
        mMarginBottom = S32(mHeight);
        mMarginRight = S32(mWidth);
        mMarginTop = S32(mHeight);
        return;
    }
    // Coloured columns 3 to 5 in a grid 10 wide give x 3, width 3, left margin 3 and right margin
    // 10 - 1 - 5 = 4.
    mBounds = Rect{minX, minY, maxX - minX + 1, maxY - minY + 1};
    mMarginLeft = minX;
    mMarginBottom = minY;
    mMarginRight = S32(mWidth) - 1 - maxX;
    mMarginTop = S32(mHeight) - 1 - maxY;
}

void PlayField::pack(BitStream* stream) const {
    stream->writeUnsigned(mWidth, SizeBits);
    stream->writeUnsigned(mHeight, SizeBits);
    stream->writeSignMagnitude(mOffset.x, OffsetBits);
    stream->writeSignMagnitude(mOffset.y, OffsetBits);
    for (U32 value : mCells) {
        stream->writeUnsigned(value & ColorMask, BlockGamePlayFieldColorBits);
        // A cell with colour alone costs 4 bits, others 13. The value 11 goes out as colour 3, a
        // true flag and high part 1, which unpack joins as 3 | (1 << 3).
        if (stream->writeBool((value >> HighBitsShift) != 0)) {
            stream->writeUnsigned(value >> HighBitsShift, HighBits);
        }
    }
}

bool PlayField::unpack(BitStream* stream) {
    const U32 width = stream->readUnsigned(SizeBits);
    const U32 height = stream->readUnsigned(SizeBits);
    const S32 x = stream->readSignMagnitude(OffsetBits);
    const S32 y = stream->readSignMagnitude(OffsetBits);
    // The error test comes first so that a size from a failed read can't clear the grid.
    if (stream->hasError() || !setExtent(width, height)) {
        return false;
    }
    setOffset(x, y);
    for (U32& cell : mCells) {
        U32 value = stream->readUnsigned(BlockGamePlayFieldColorBits);
        if (stream->readBool()) {
            value |= stream->readUnsigned(HighBits) << HighBitsShift;
        }
        cell = value;
    }
    return !stream->hasError();
}
