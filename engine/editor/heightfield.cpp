// Heightfield: the register grid and its wrapped neighbourhood table.
#include "editor/heightfield.h"

#include <algorithm>

// Offsets of the nine neighbours for each of the nine position classes: column class
// (first, inner, last) plus three times the row class.
struct Heightfield::WrapTable {
    U32 size = 0;
    // The first index is the position class, the second the neighbour k. Offsets are signed
    // because a neighbour may lie before the cell in the row-by-row order.
    S32 offsets[NeighbourCount][NeighbourCount];
};

constexpr U32 Heightfield::Edges[4];
constexpr U32 Heightfield::Corners[4];

namespace {

// With size 8, coordinate 0 is class 0, 7 is class 2 and 1 to 6 are class 1.
U32 positionClass(U32 coordinate, U32 size) {
    return coordinate == 0 ? 0 : coordinate == size - 1 ? 2 : 1;
}

} // namespace

std::shared_ptr<const Heightfield::WrapTable> Heightfield::wrapTableFor(U32 size) {
    // One slot for each power of two. Weak pointers let a table be shared without keeping it
    // alive, so an expired slot is simply filled again.
    static std::weak_ptr<const WrapTable> shared[32];
    U32 shift = 0;
    while ((1u << shift) < size) {
        ++shift;
    }
    std::shared_ptr<const WrapTable> table = shared[shift].lock();
    if (table) {
        return table;
    }
    auto made = std::make_shared<WrapTable>();
    made->size = size;
    const S32 n = S32(size);
    // A representative cell of each class: 0, 1 or n - 1 per axis.
    const S32 sample[3] = {0, 1, n - 1};
    for (U32 rowClass = 0; rowClass < 3; ++rowClass) {
        for (U32 columnClass = 0; columnClass < 3; ++columnClass) {
            const S32 x = sample[columnClass];
            const S32 y = sample[rowClass];
            for (U32 k = 0; k < NeighbourCount; ++k) {
                // Adding n before the modulo keeps the left side from going negative: for x = 0
                // and n = 8, the left neighbour is (0 - 1 + 8) % 8 = 7.
                const S32 nx = (x + S32(k % 3) - 1 + n) % n;
                const S32 ny = (y + S32(k / 3) - 1 + n) % n;
                // For cell 0 of an 8 x 8 grid, neighbour 0 gets 7 + 7 * 8 = 63, the opposite
                // corner.
                made->offsets[columnClass + 3 * rowClass][k] = (nx - x) + (ny - y) * n;
            }
        }
    }
    shared[shift] = made;
    return made;
}

Heightfield::Heightfield(S32 number, U32 size)
    : mNumber(number), mSize(size), mShift(0), mData(size_t(size) * size, 0.0f),
      mWrap(wrapTableFor(size)) {
    while ((1u << mShift) < size) {
        ++mShift;
    }
}

// The mask and shift split the index into column and row, which works only because the size is a
// power of two.
U32 Heightfield::neighbour(U32 index, U32 k) const {
    const U32 x = index & (mSize - 1);
    const U32 y = index >> mShift;
    const U32 cls = positionClass(x, mSize) + 3 * positionClass(y, mSize);
    return U32(S32(index) + mWrap->offsets[cls][k]);
}

// Looks the class up once for all nine cells, which is cheaper than nine calls to neighbour.
void Heightfield::block(U32 index, F32 out[NeighbourCount]) const {
    const U32 x = index & (mSize - 1);
    const U32 y = index >> mShift;
    const S32* offsets = mWrap->offsets[positionClass(x, mSize) + 3 * positionClass(y, mSize)];
    for (U32 k = 0; k < NeighbourCount; ++k) {
        out[k] = mData[U32(S32(index) + offsets[k])];
    }
}

void Heightfield::clear() {
    std::fill(mData.begin(), mData.end(), 0.0f);
}

void Heightfield::copyFrom(const Heightfield& other) {
    if (&other != this) {
        mData = other.mData;
    }
}

// Both iterators are dereferenced, so the grid must not be empty; the minimum size of 4 ensures
// that.
void Heightfield::minMax(F32& minimum, F32& maximum) const {
    const auto range = std::minmax_element(mData.begin(), mData.end());
    minimum = *range.first;
    maximum = *range.second;
}
