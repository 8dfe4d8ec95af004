// The cell grid of a building: the planes of every box bound, and what each cell between
// them is (solid, a room's space, the outside, an opening's space).
#include "content/buildingParts.h"

#include <algorithm>

namespace BuildingParts {

namespace {

// Box bounds closer than this are one plane: the sums of a description's numbers differ in
// their last bits.
constexpr F32 SamePlane = 1e-4f;

// With thicknesses of 0.3, a room from 0 to 4 in x and from 0 to 3 in z gets a shell from -0.3 to
// 4.3 and from -0.3 to 3.3.
Box3F shellOf(const BuildingBuilder::Description& building, const Box3F& inside) {
    const F32 wall = building.wallThickness;
    return Box3F(inside.min - Point3F(wall, wall, building.floorThickness),
                 inside.max + Point3F(wall, wall, building.roofThickness));
}

// The bounds themselves do not count as inside, and a box with min not below max on some axis
// holds nothing. Callers pass cell middles.
bool holds(const Box3F& box, const Point3F& p) {
    return box.min.x < p.x && p.x < box.max.x && box.min.y < p.y && p.y < box.max.y &&
           box.min.z < p.z && p.z < box.max.z;
}

void addBounds(std::vector<F32>* planes, const Box3F& box) {
    for (U32 axis = 0; axis < 3; ++axis) {
        planes[axis].push_back(box.min[axis]);
        planes[axis].push_back(box.max[axis]);
    }
}

void sortPlanes(std::vector<F32>& planes) {
    std::sort(planes.begin(), planes.end());
    std::vector<F32> kept;
    for (F32 p : planes) {
        // The comparison is with the last kept plane, not the previous value, so a chain of close
        // values cannot collapse into one: of 0, 0.00008 and 0.00016 the first and last stay.
        if (kept.empty() || p - kept.back() > SamePlane) {
            kept.push_back(p);
        }
    }
    planes = kept;
}

// Marks opening cells between classify and giveOpeningsTheirZones; it differs from Solid and from
// the zone numbers, and is gone when the constructor ends.
constexpr S32 Pending = -2;

} // namespace

PlaneAxes planeAxes(U32 axis) {
    return axis == 0 ? PlaneAxes{1, 2} : axis == 1 ? PlaneAxes{0, 2} : PlaneAxes{0, 1};
}

// b must be at least 1, since the cell below is b - 1 and the numbers are unsigned.
void cellsAcross(U32 axis, U32 b, U32 u, U32 v, U32 below[3], U32 above[3]) {
    const PlaneAxes in = planeAxes(axis);
    below[axis] = b - 1;
    below[in.u] = u;
    below[in.v] = v;
    above[axis] = b;
    above[in.u] = u;
    above[in.v] = v;
}

Grid::Grid(const BuildingBuilder::Description& building) {
    for (const BuildingBuilder::Room& room : building.rooms) {
        addBounds(mPlanes, room.inside);
        // Both the room and its shell add planes, so cells do not straddle box bounds (beyond the
        // SamePlane tolerance) and testing a cell's middle decides for the whole cell.
        addBounds(mPlanes, shellOf(building, room.inside));
    }
    for (const BuildingBuilder::Opening& opening : building.openings) {
        addBounds(mPlanes, opening.box);
    }
    for (std::vector<F32>& planes : mPlanes) {
        sortPlanes(planes);
    }
    // The planes must be final by now: cell counts and label indices are derived from them.
    classify(building);
    giveOpeningsTheirZones();
}

F32 Grid::middle(U32 axis, U32 cell) const {
    const std::vector<F32>& planes = mPlanes[axis];
    if (planes.empty()) {
        return 0.0f;
    }
    if (cell == 0) {
        return planes.front() - 1.0f;
    }
    if (cell == planes.size()) {
        return planes.back() + 1.0f;
    }
    // Planes at 0 and 4 make three cells, with middles -1, 2 and 5.
    return (planes[cell - 1] + planes[cell]) * 0.5f;
}

// Room space wins over walls; within a shell, an opening's space waits for its zone.
void Grid::classify(const BuildingBuilder::Description& building) {
    mLabels.assign(size_t(cells(0)) * cells(1) * cells(2), 0);
    mOpening.assign(mLabels.size(), false);
    for (U32 k = 0; k < cells(2); ++k) {
        for (U32 j = 0; j < cells(1); ++j) {
            for (U32 i = 0; i < cells(0); ++i) {
                const Point3F p(middle(0, i), middle(1, j), middle(2, k));
                S32& label = mLabels[index(i, j, k)];
                // Where rooms overlap, the first in the description gets the cell, because the
                // loop stops at a non-zero label.
                for (U32 r = 0; r < building.rooms.size() && label == 0; ++r) {
                    label = holds(building.rooms[r].inside, p) ? S32(r + 1) : 0;
                }
                if (label != 0) {
                    continue;
                }
                const bool inShell = std::any_of(
                    building.rooms.begin(), building.rooms.end(),
                    [&](const BuildingBuilder::Room& r) { return holds(shellOf(building, r.inside), p); });
                // Parts of an opening that stick out of the shells stay outside space and are not
                // marked as opening.
                if (!inShell) {
                    continue;
                }
                const bool opened = std::any_of(
                    building.openings.begin(), building.openings.end(),
                    [&](const BuildingBuilder::Opening& o) { return holds(o.box, p); });
                label = opened ? Pending : Solid;
                // Room cells were skipped above, so the mark covers just the space cut out of
                // solid, and it stays after the cell gets its zone.
                mOpening[index(i, j, k)] = opened;
            }
        }
    }
}

// An opening's cells take the lowest room zone among their neighbours, spreading through the
// opening pass by pass; what reaches no room belongs to the outside.
void Grid::giveOpeningsTheirZones() {
    bool changed = true;
    while (changed) {
        changed = false;
        // Reading the old labels and writing to a copy spreads zones by one cell per pass,
        // whatever the scan order. In a row 1, P, P, P, 2 the outer pending cells become 1 and 2
        // in the first pass; the middle one then sees both and takes 1.
        std::vector<S32> next = mLabels;
        for (U32 k = 0; k < cells(2); ++k) {
            for (U32 j = 0; j < cells(1); ++j) {
                for (U32 i = 0; i < cells(0); ++i) {
                    if (mLabels[index(i, j, k)] != Pending) {
                        continue;
                    }
                    const U32 at[3] = {i, j, k};
                    S32 best = Pending;
                    for (U32 axis = 0; axis < 3; ++axis) {
                        for (S32 step : {-1, 1}) {
                            U32 n[3] = {at[0], at[1], at[2]};
                            // The range is checked before stepping, as an unsigned 0 would wrap.
                            if ((step < 0 && n[axis] == 0) ||
                                (step > 0 && n[axis] + 1 == cells(axis))) {
                                continue;
                            }
                            n[axis] = U32(S32(n[axis]) + step);
                            const S32 zone = label(n);
                            // Solid, pending and outside neighbours are all passed over, so the
                            // outside never claims a cell that a room can reach.
                            if (zone > 0 && (best == Pending || zone < best)) {
                                best = zone;
                            }
                        }
                    }
                    if (best != Pending) {
                        next[index(i, j, k)] = best;
                        // A pass that sets this has turned at least one pending cell into a zone,
                        // so the loop must end.
                        changed = true;
                    }
                }
            }
        }
        mLabels = next;
    }
    std::replace(mLabels.begin(), mLabels.end(), Pending, 0);
}

} // namespace BuildingParts
