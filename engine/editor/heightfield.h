// Heightfield: one Terraformer register, a square N x N grid of floats (N a power of two)
// stored row by row. The grid is a torus: a cell's 3 x 3 neighbourhood wraps around all four
// edges, through a table of wrapped index offsets shared by every register of the same size.
#pragma once

#include "platform/types.h"

#include <memory>
#include <vector>

class Heightfield {
public:
    // Neighbourhood positions: row y - 1 (0, 1, 2), row y (3, 4, 5), row y + 1 (6, 7, 8),
    // columns x - 1, x, x + 1 in each row; 4 is the cell itself.
    static constexpr U32 NeighbourCount = 9;
    static constexpr U32 Centre = 4;
    static constexpr U32 Edges[4] = {1, 3, 5, 7};
    static constexpr U32 Corners[4] = {0, 2, 6, 8};

    // size must be a power of two of at least 4. Cells start at 0.
    Heightfield(S32 number, U32 size);

    S32 number() const { return mNumber; }
    U32 size() const { return mSize; }
    U32 shift() const { return mShift; }
    U32 cellCount() const { return U32(mData.size()); }

    F32& at(U32 x, U32 y) { return mData[x + (y << mShift)]; }
    F32 at(U32 x, U32 y) const { return mData[x + (y << mShift)]; }
    F32& at(U32 index) { return mData[index]; }
    F32 at(U32 index) const { return mData[index]; }
    F32* data() { return mData.data(); }
    const F32* data() const { return mData.data(); }

    // The index of neighbour k (0..8) of the cell at index.
    U32 neighbour(U32 index, U32 k) const;
    // The nine neighbourhood values of the cell at index.
    void block(U32 index, F32 out[NeighbourCount]) const;

    void clear();
    // Takes the other's values; both have the same size.
    void copyFrom(const Heightfield& other);
    void minMax(F32& minimum, F32& maximum) const;

private:
    struct WrapTable;
    // The table of this size, made on first use and released with its last register.
    static std::shared_ptr<const WrapTable> wrapTableFor(U32 size);

    S32 mNumber;
    U32 mSize;
    U32 mShift;
    std::vector<F32> mData;
    std::shared_ptr<const WrapTable> mWrap;
};
