// The faces of a building's cell grid: between solid and empty cells (the surfaces), between
// zones (the portals), merged into rectangles on each grid plane; the solid cells merged into
// boxes; and rectangle outlines that carry their neighbours' corners.
#include "content/buildingParts.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace BuildingParts {

namespace {

// The key of every face of one grid plane, u fastest.
struct PlaneKeys {
    U32 axis;
    // The plane lies between cells boundary - 1 and boundary along axis.
    U32 boundary;
    U32 uCount;
    U32 vCount;
    std::vector<S32> keys; // -1: no face
};

// lo and hi are boundary numbers, so both must lie from 1 to cells - 1. The outermost cells have
// no outer boundary, but they lie beyond all boxes: both sides of a plane are zone 0 there, no key
// is set, and mergePlane never measures them.
F32 extent(const Grid& grid, U32 axis, U32 lo, U32 hi) {
    return grid.boundary(axis, hi) - grid.boundary(axis, lo);
}

// Greedy rectangles of equal keys: grown along u, then along v while whole rows match.
void mergePlane(const Grid& grid, const PlaneKeys& plane, F32 maxExtent,
                std::vector<FaceRect>& out) {
    const PlaneAxes in = planeAxes(plane.axis);
    std::vector<bool> used(plane.keys.size(), false);
    const auto at = [&](U32 u, U32 v) { return v * plane.uCount + u; };
    const auto free = [&](U32 u, U32 v, S32 key) {
        return !used[at(u, v)] && plane.keys[at(u, v)] == key;
    };
    for (U32 v = 0; v < plane.vCount; ++v) {
        for (U32 u = 0; u < plane.uCount; ++u) {
            const S32 key = plane.keys[at(u, v)];
            if (key < 0 || used[at(u, v)]) {
                continue;
            }
            // The first cell is taken whatever its size, so a single cell longer than maxExtent
            // still gives a rectangle. With cells 2 units wide and a maxExtent of 5, two cells (4
            // units) join, a third would make 6, and the scan starts a new rectangle there.
            U32 u1 = u + 1;
            while (u1 < plane.uCount && free(u1, v, key) &&
                   extent(grid, in.u, u, u1 + 1) <= maxExtent) {
                ++u1;
            }
            U32 v1 = v + 1;
            while (v1 < plane.vCount) {
                bool row = true;
                for (U32 x = u; x < u1 && row; ++x) {
                    row = free(x, v1, key);
                }
                // The row test comes first, so the length is measured just for a row that has
                // faces and therefore real boundaries.
                if (!row || extent(grid, in.v, v, v1 + 1) > maxExtent) {
                    break;
                }
                ++v1;
            }
            for (U32 y = v; y < v1; ++y) {
                for (U32 x = u; x < u1; ++x) {
                    used[at(x, y)] = true;
                }
            }
            out.push_back({plane.axis, plane.boundary, {u, v}, {u1, v1}, key});
        }
    }
}

// Every grid plane's faces keyed by keyOf(cell below, cell above, axis); merged.
std::vector<FaceRect> mergedFaces(
    const Grid& grid, F32 maxExtent,
    const std::function<S32(const U32 below[3], const U32 above[3], U32 axis)>& keyOf) {
    std::vector<FaceRect> rects;
    for (U32 axis = 0; axis < 3; ++axis) {
        const PlaneAxes in = planeAxes(axis);
        // Boundary b has cell b - 1 below and cell b above, so the loop starts at 1; a grid
        // without planes has one cell per axis and yields nothing.
        for (U32 b = 1; b < grid.cells(axis); ++b) {
            PlaneKeys plane{axis, b, grid.cells(in.u), grid.cells(in.v), {}};
            plane.keys.assign(size_t(plane.uCount) * plane.vCount, -1);
            bool any = false;
            for (U32 v = 0; v < plane.vCount; ++v) {
                for (U32 u = 0; u < plane.uCount; ++u) {
                    U32 below[3], above[3];
                    cellsAcross(axis, b, u, v, below, above);
                    const S32 key = keyOf(below, above, axis);
                    plane.keys[v * plane.uCount + u] = key;
                    any = any || key >= 0;
                }
            }
            if (any) {
                mergePlane(grid, plane, maxExtent, rects);
            }
        }
    }
    return rects;
}

using LineKey = std::tuple<U32, F32, F32>;

// The line through p along axis d: d and p's other two coordinates.
LineKey lineThrough(const Point3F& p, U32 d) {
    // The coordinates are compared exactly as map keys. That works because corners copy their
    // values from the grid's planes, so corners on one plane hold identical floats; computed
    // positions would miss each other.
    const PlaneAxes other = planeAxes(d);
    return LineKey(d, p[other.u], p[other.v]);
}

// For every line along an axis, the positions along it of the corners lying on it.
std::map<LineKey, std::vector<F32>> cornersByLine(const std::vector<std::vector<Point3F>>& all) {
    std::map<LineKey, std::vector<F32>> lines;
    for (const std::vector<Point3F>& corners : all) {
        for (const Point3F& p : corners) {
            // A corner lies on three axis-parallel lines, one per direction, and is filed under
            // all of them, so edges of faces on other planes find it too.
            for (U32 d = 0; d < 3; ++d) {
                lines[lineThrough(p, d)].push_back(p[d]);
            }
        }
    }
    for (auto& line : lines) {
        std::sort(line.second.begin(), line.second.end());
        // Neighbours share corners; without this an outline would receive the same joint several
        // times.
        line.second.erase(std::unique(line.second.begin(), line.second.end()), line.second.end());
    }
    return lines;
}

// The corners and the points of other corners strictly inside each edge, in outline order.
Outline outlineWithJoints(const std::vector<Point3F>& corners,
                          const std::map<LineKey, std::vector<F32>>& lines) {
    Outline outline;
    for (U32 i = 0; i < corners.size(); ++i) {
        const Point3F& a = corners[i];
        const Point3F& b = corners[(i + 1) % corners.size()];
        outline.points.push_back(a);
        outline.corners.push_back(true);
        // An edge runs along one axis, the one in which its ends differ. If x and y are equal it
        // must be z, so d stops at 2 untested.
        U32 d = 0;
        while (d < 2 && a[d] == b[d]) {
            ++d;
        }
        const auto line = lines.find(lineThrough(a, d));
        if (line == lines.end()) {
            continue;
        }
        std::vector<F32> inside;
        for (F32 t : line->second) {
            // The ends are left out: a is already in the outline and b is added as the start of
            // the next edge.
            if (t > std::min(a[d], b[d]) && t < std::max(a[d], b[d])) {
                inside.push_back(t);
            }
        }
        // The positions are ascending, but half of the edges run downwards. For an edge from 6 to
        // 0 with joints at 2 and 4, the outline needs 4 before 2.
        if (b[d] < a[d]) {
            std::reverse(inside.begin(), inside.end());
        }
        for (F32 t : inside) {
            Point3F p = a;
            p[d] = t;
            outline.points.push_back(p);
            outline.corners.push_back(false);
        }
    }
    return outline;
}

// The rectangle cut in two across its longer cell range.
void halve(std::vector<FaceRect>& rects, U32 index) {
    FaceRect first = rects[index];
    // The side is chosen by number of cells, not by length in units; a tie cuts across u.
    const U32 side = first.hi[0] - first.lo[0] >= first.hi[1] - first.lo[1] ? 0 : 1;
    FaceRect second = first;
    // The cut falls on a grid boundary: cells [3, 8) become [3, 5) and [5, 8). The side needs at
    // least two cells, or one half would be empty.
    const U32 middle = (first.lo[side] + first.hi[side]) / 2;
    first.hi[side] = middle;
    second.lo[side] = middle;
    // The first half keeps the index and the second goes to the end, so the other rectangles keep
    // their places.
    rects[index] = first;
    rects.push_back(second);
}

} // namespace

std::vector<FaceRect> solidFaces(const Grid& grid, const FaceKeyOf& keyOf, F32 maxExtent) {
    return mergedFaces(grid, maxExtent, [&](const U32 below[3], const U32 above[3], U32 axis) {
        const bool solidBelow = grid.label(below) == Solid;
        const bool solidAbove = grid.label(above) == Solid;
        // Two empty cells of different zones have no surface between them; zoneFaces handles that
        // case.
        if (solidBelow == solidAbove) {
            return -1;
        }
        // The normal points out of the solid, so it is +axis when the solid cell is below. A
        // negative key from keyOf drops the face.
        return solidBelow ? keyOf(below, above, axis, true) : keyOf(above, below, axis, false);
    });
}

std::vector<FaceRect> zoneFaces(const Grid& grid) {
    // The extent limit is out of reach, so portals are split by the shape of the opening alone.
    return mergedFaces(grid, 1e30f, [&](const U32 below[3], const U32 above[3], U32) {
        const S32 back = grid.label(below);
        const S32 front = grid.label(above);
        // With zone 2 below and zone 1 above, the key is 2 * 65536 + 1 = 131073. The back zone
        // must stay below 32768 and the front zone below 65536 for the pair to be recoverable and
        // the key non-negative.
        return back == Solid || front == Solid || back == front ? -1 : back * 65536 + front;
    });
}

std::vector<CellBox> solidBoxes(const Grid& grid) {
    const U32 n[3] = {grid.cells(0), grid.cells(1), grid.cells(2)};
    std::vector<bool> used(size_t(n[0]) * n[1] * n[2], false);
    const auto at = [&](U32 i, U32 j, U32 k) { return (size_t(k) * n[1] + j) * n[0] + i; };
    const auto free = [&](U32 i, U32 j, U32 k) {
        return !used[at(i, j, k)] && grid.label(i, j, k) == Solid;
    };
    std::vector<CellBox> boxes;
    for (U32 k = 0; k < n[2]; ++k) {
        for (U32 j = 0; j < n[1]; ++j) {
            for (U32 i = 0; i < n[0]; ++i) {
                if (!free(i, j, k)) {
                    continue;
                }
                // The box grows along x, then y, then z, each time by a whole row or slab of
                // unused solid cells. An L of cells (0,0), (1,0) and (0,1) gives a box of two
                // cells along x and then one of a single cell.
                CellBox box = {{i, j, k}, {i + 1, j + 1, k + 1}};
                while (box.hi[0] < n[0] && free(box.hi[0], j, k)) {
                    ++box.hi[0];
                }
                // Tests one row of cells along x. It reads box.hi[0] by reference, so it must be
                // called after the growth along x has ended.
                const auto layerFree = [&](U32 y, U32 z) {
                    for (U32 x = i; x < box.hi[0]; ++x) {
                        if (!free(x, y, z)) {
                            return false;
                        }
                    }
                    return true;
                };
                while (box.hi[1] < n[1] && layerFree(box.hi[1], k)) {
                    ++box.hi[1];
                }
                bool slab = true;
                while (box.hi[2] < n[2] && slab) {
                    for (U32 y = j; y < box.hi[1] && slab; ++y) {
                        slab = layerFree(y, box.hi[2]);
                    }
                    box.hi[2] += slab ? 1 : 0;
                }
                // Marking the cells keeps boxes from overlapping: a solid cell ends up in exactly
                // one box.
                for (U32 z = k; z < box.hi[2]; ++z) {
                    for (U32 y = j; y < box.hi[1]; ++y) {
                        for (U32 x = i; x < box.hi[0]; ++x) {
                            used[at(x, y, z)] = true;
                        }
                    }
                }
                boxes.push_back(box);
            }
        }
    }
    return boxes;
}

std::vector<Point3F> rectCorners(const Grid& grid, const FaceRect& rect, bool positive) {
    const PlaneAxes in = planeAxes(rect.axis);
    std::vector<Point3F> corners(4);
    // The corners start at (lo, lo) and go along u first, which is the counter-clockwise turn that
    // the swap below may reverse.
    const U32 us[4] = {rect.lo[0], rect.hi[0], rect.hi[0], rect.lo[0]};
    const U32 vs[4] = {rect.lo[1], rect.lo[1], rect.hi[1], rect.hi[1]};
    for (U32 c = 0; c < 4; ++c) {
        corners[c][rect.axis] = grid.boundary(rect.axis, rect.boundary);
        corners[c][in.u] = grid.boundary(in.u, us[c]);
        corners[c][in.v] = grid.boundary(in.v, vs[c]);
    }
    // Counter-clockwise about u x v; clockwise seen from the side the normal faces.
    Point3F uv;
    Point3F uAxis(0, 0, 0);
    Point3F vAxis(0, 0, 0);
    uAxis[in.u] = 1.0f;
    vAxis[in.v] = 1.0f;
    mCrossProduct(uAxis, vAxis, uv);
    // The cross product is needed because the axis pairs differ in handedness: x cross y is +z,
    // but for y planes x cross z is -y. So a positive z face is swapped and a positive y face is
    // not.
    const bool uvAlongNormal = (uv[rect.axis] > 0.0f) == positive;
    if (uvAlongNormal) {
        // Exchanging the second and fourth corners reverses the turn and keeps the first corner in
        // place.
        std::swap(corners[1], corners[3]);
    }
    return corners;
}

std::vector<Outline> jointOutlines(const Grid& grid, std::vector<FaceRect>& rects,
                                   const std::function<bool(const FaceRect&)>& positiveOf,
                                   U32 maxPoints) {
    // A cut creates corners that may become joints on neighbouring edges, so after each one all
    // corners, lines and outlines are computed afresh. A rectangle of one cell has no joints, so
    // the loop ends as long as maxPoints is at least 4.
    for (;;) {
        std::vector<std::vector<Point3F>> corners;
        for (const FaceRect& rect : rects) {
            corners.push_back(rectCorners(grid, rect, positiveOf(rect)));
        }
        const std::map<LineKey, std::vector<F32>> lines = cornersByLine(corners);
        std::vector<Outline> outlines;
        bool fits = true;
        for (U32 i = 0; i < rects.size() && fits; ++i) {
            outlines.push_back(outlineWithJoints(corners[i], lines));
            if (outlines.back().points.size() > maxPoints) {
                // From here the corners and lines of this pass no longer match rects, so the pass
                // is abandoned. The outlines returned in the end match rects index by index.
                halve(rects, i);
                fits = false;
            }
        }
        if (fits) {
            return outlines;
        }
    }
}

} // namespace BuildingParts
