// The steps of building an interior from a building description: the cell grid that says what
// every piece of space is, the BSP over it, the face rectangles that become surfaces and
// portals, and the light maps. Used by buildingBuilder.cpp only.
#pragma once

#include "content/buildingBuilder.h"

#include <functional>
#include <vector>

namespace BuildingParts {

constexpr S32 Solid = -1;

// The axes in a plane of normal axis a, in the light-map coordinate pair order: x planes
// (y, z), y planes (x, z), z planes (x, y).
struct PlaneAxes {
    U32 u;
    U32 v;
};
PlaneAxes planeAxes(U32 axis);
// The two cells on either side of boundary b of axis at cell u, v of the plane's axes.
void cellsAcross(U32 axis, U32 b, U32 u, U32 v, U32 below[3], U32 above[3]);

// Space cut into cells by the planes of every box bound of the description, per axis in
// ascending order. Along an axis, cell c lies between boundary c (plane c - 1) and boundary
// c + 1 (plane c); the first and last cells are unbounded. Every cell is solid or empty space
// of one zone (0 outside, k + 1 inside room k), and may be part of an opening.
class Grid {
public:
    explicit Grid(const BuildingBuilder::Description& building);

    U32 cells(U32 axis) const { return U32(mPlanes[axis].size()) + 1; }
    // The coordinate of boundary b (1 <= b < cells(axis)).
    F32 boundary(U32 axis, U32 b) const { return mPlanes[axis][b - 1]; }
    S32 label(U32 i, U32 j, U32 k) const { return mLabels[index(i, j, k)]; }
    S32 label(const U32 cell[3]) const { return label(cell[0], cell[1], cell[2]); }
    bool inOpening(const U32 cell[3]) const { return mOpening[index(cell[0], cell[1], cell[2])]; }
    // The centre of a cell (a unit beyond the last plane for the unbounded ones).
    F32 middle(U32 axis, U32 cell) const;

private:
    U32 index(U32 i, U32 j, U32 k) const { return (k * cells(1) + j) * cells(0) + i; }
    void classify(const BuildingBuilder::Description& building);
    void giveOpeningsTheirZones();

    std::vector<F32> mPlanes[3];
    std::vector<S32> mLabels;
    std::vector<bool> mOpening;
};

// A range of cells [lo, hi) per axis.
struct CellBox {
    U32 lo[3];
    U32 hi[3];
};

// A rectangle on the plane at boundary `boundary` of axis `axis`, over the cells [lo, hi) of
// the plane's u and v axes, with what the caller keys it by.
struct FaceRect {
    U32 axis;
    U32 boundary;
    U32 lo[2];
    U32 hi[2];
    S32 key;
};

// The BSP of the grid: node 0 is the root; every node splits on a grid plane (its +axis
// form, whose reference planeOf gives) with the higher cells in front. Leaves of one zone are
// empty leaves; solid leaves are numbered in the order of their boxes.
struct Bsp {
    std::vector<Interior::BSPNode> nodes;
    std::vector<CellBox> solidLeaves;
};
Bsp buildBsp(const Grid& grid, const std::function<U16(U32 axis, U32 boundary)>& planeOf);

// The faces between solid and empty cells, merged into rectangles of one key (keyOf: the face
// between a solid cell and an empty one; a face whose normal points from the solid into the
// empty cell along +axis when positive) no longer than maxExtent along u and v.
using FaceKeyOf = std::function<S32(const U32 solidCell[3], const U32 emptyCell[3], U32 axis,
                                    bool positive)>;
std::vector<FaceRect> solidFaces(const Grid& grid, const FaceKeyOf& keyOf, F32 maxExtent);
// The faces between empty cells of two zones, keyed back zone * 65536 + front zone (the front
// zone lies on the +axis side).
std::vector<FaceRect> zoneFaces(const Grid& grid);
// The solid cells as few boxes.
std::vector<CellBox> solidBoxes(const Grid& grid);

// The corners of a rectangle in outline order, turned clockwise seen from the side the normal
// (+axis when positive) faces.
std::vector<Point3F> rectCorners(const Grid& grid, const FaceRect& rect, bool positive);

// Outlines of the rectangles with every corner of another rectangle that lies on one of their
// edges added, so that neighbours meet without cracks; corners marks which outline points
// are the rectangle's own. Rectangles whose outline would exceed maxPoints are halved first
// (rects changes then).
struct Outline {
    std::vector<Point3F> points;
    std::vector<bool> corners;
};
std::vector<Outline> jointOutlines(const Grid& grid, std::vector<FaceRect>& rects,
                                   const std::function<bool(const FaceRect&)>& positiveOf,
                                   U32 maxPoints);

// Where a surface's light-map block lies and how points map into it.
struct LightMapBlock {
    U32 map = 0;
    U32 x = 0;
    U32 y = 0;
    U32 width = 0;
    U32 height = 0;
    U16 encoding = 0;
    F32 offsetX = 0.0f;
    F32 offsetY = 0.0f;
};

// A surface as the light-map step sees it: its plane (normal axis and sign, coordinate), its
// extent along u and v, and whether it faces the outside.
struct LitSurface {
    U32 axis;
    bool positive;
    F32 coordinate;
    F32 u0, u1, v0, v1;
    bool outside;
};

// Places every surface's block in light maps of side LightMapSide and bakes the lighting;
// occluders are the solid boxes (world units).
constexpr U32 LightMapSide = 256;
struct LightMaps {
    std::vector<LightMapBlock> blocks;
    std::vector<std::vector<ColorI>> pictures; // LightMapSide x LightMapSide, row by row
};
LightMaps bakeLightMaps(const std::vector<LitSurface>& surfaces,
                        const std::vector<Box3F>& occluders,
                        const BuildingBuilder::Lighting& lighting, U32 luxelShift);

} // namespace BuildingParts
