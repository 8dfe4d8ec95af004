// The BSP of a building's cell grid: regions of cells split on grid planes until each holds
// one kind of space, choosing the plane that divides the most differing neighbours (a wall's
// face) so that the tree follows the walls.
#include "content/buildingParts.h"

#include <cstdlib>

namespace BuildingParts {

namespace {

class BspWriter {
public:
    BspWriter(const Grid& grid, const std::function<U16(U32, U32)>& planeOf, Bsp& out)
        : mGrid(grid), mPlaneOf(planeOf), mOut(out) {}

    U16 region(const CellBox& box);

private:
    // The label all cells of the box share, or false.
    bool uniform(const CellBox& box, S32& label) const;
    // Neighbours across boundary b of axis that differ.
    U32 differences(const CellBox& box, U32 axis, U32 b) const;
    void chooseSplit(const CellBox& box, U32& axis, U32& b) const;
    U16 leaf(const CellBox& box, S32 label);

    const Grid& mGrid;
    const std::function<U16(U32, U32)>& mPlaneOf;
    Bsp& mOut;
};

bool BspWriter::uniform(const CellBox& box, S32& label) const {
    label = mGrid.label(box.lo);
    for (U32 k = box.lo[2]; k < box.hi[2]; ++k) {
        for (U32 j = box.lo[1]; j < box.hi[1]; ++j) {
            for (U32 i = box.lo[0]; i < box.hi[0]; ++i) {
                if (mGrid.label(i, j, k) != label) {
                    return false;
                }
            }
        }
    }
    return true;
}

U32 BspWriter::differences(const CellBox& box, U32 axis, U32 b) const {
    const PlaneAxes in = planeAxes(axis);
    U32 count = 0;
    for (U32 v = box.lo[in.v]; v < box.hi[in.v]; ++v) {
        for (U32 u = box.lo[in.u]; u < box.hi[in.u]; ++u) {
            U32 below[3], above[3];
            cellsAcross(axis, b, u, v, below, above);
            count += mGrid.label(below) != mGrid.label(above) ? 1 : 0;
        }
    }
    return count;
}

// The most differences; among equals the plane nearest the middle of its range.
void BspWriter::chooseSplit(const CellBox& box, U32& axis, U32& b) const {
    U32 best = 0;
    S32 bestOffCentre = 0;
    for (U32 a = 0; a < 3; ++a) {
        for (U32 c = box.lo[a] + 1; c < box.hi[a]; ++c) {
            const U32 count = differences(box, a, c);
            const S32 offCentre = std::abs(S32(2 * c) - S32(box.lo[a] + box.hi[a]));
            if (count > best || (count == best && count > 0 && offCentre < bestOffCentre)) {
                best = count;
                bestOffCentre = offCentre;
                axis = a;
                b = c;
            }
        }
    }
}

U16 BspWriter::leaf(const CellBox& box, S32 label) {
    if (label != Solid) {
        return U16(Interior::LeafReference | U16(label));
    }
    mOut.solidLeaves.push_back(box);
    return U16(Interior::LeafReference | Interior::SolidLeaf | U16(mOut.solidLeaves.size() - 1));
}

U16 BspWriter::region(const CellBox& box) {
    S32 label = 0;
    if (uniform(box, label)) {
        return leaf(box, label);
    }
    U32 axis = 0;
    U32 b = 0;
    chooseSplit(box, axis, b);
    const U16 index = U16(mOut.nodes.size());
    mOut.nodes.emplace_back();
    mOut.nodes[index].planeRef = mPlaneOf(axis, b);
    CellBox back = box;
    back.hi[axis] = b;
    CellBox front = box;
    front.lo[axis] = b;
    const U16 frontRef = region(front);
    const U16 backRef = region(back);
    mOut.nodes[index].frontIndex = frontRef;
    mOut.nodes[index].backIndex = backRef;
    return index;
}

} // namespace

Bsp buildBsp(const Grid& grid, const std::function<U16(U32 axis, U32 boundary)>& planeOf) {
    Bsp bsp;
    const CellBox all = {{0, 0, 0}, {grid.cells(0), grid.cells(1), grid.cells(2)}};
    BspWriter writer(grid, planeOf, bsp);
    writer.region(all);
    return bsp;
}

} // namespace BuildingParts
