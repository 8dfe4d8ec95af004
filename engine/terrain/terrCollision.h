// TerrainConvex: one square of a terrain block as a collision convex, made on demand for a
// moving object's working set. A square whose two triangles form a valley becomes two
// convexes, one per triangle, linked as a pair; a flat or ridged square one convex of all
// four corners.
//
// Corners, in the block's object space: p0 = (x, y), p1 = (x, y + 1), p2 = (x + 1, y + 1),
// p3 = (x + 1, y) times the square size, heights from the file. Triangles: split main
// {0, 1, 2} then {0, 2, 3}; split other {0, 1, 3} then {1, 2, 3}.
#pragma once

#include "collision/convex.h"
#include "math/mBox.h"
#include "math/mPoint.h"

class TerrainBlock;

class TerrainConvex : public Convex {
public:
    TerrainConvex();
    ~TerrainConvex() override;

    Box3F boundsUnder(const Matrix44F& transform, const Point3F& scale) const override {
        return box;
    }
    Box3F objectBounds() const override { return box; }
    Point3F supportVertex(const Point3F& direction) const override;
    void collectFeatures(const Matrix44F& transform, const Point3F& direction,
                         ConvexFeatureSet* feature) override;
    void emitPolygons(AbstractPolyList* list) override;

    // The corner indices this convex is made of: one triangle of a pair, else all four.
    U32 usedCorners(U32 out[4]) const;
    // The triangles' corner indices: 0 the first, 1 the second.
    void triangle(U32 which, U32 out[3]) const;
    // The triangles this convex covers (1 or 2) and the first of them.
    U32 faceCount() const { return pairedConvex ? 1 : 2; }
    U32 firstFace() const { return pairedConvex && !firstHalf ? 1 : 0; }
    // Whether the square's second triangle rises above the first one's plane: a valley,
    // which takes one convex per triangle.
    bool isValley() const;
    // The second half of a valley square: a copy of this one.
    void copyInto(TerrainConvex* other) const;

    TerrainConvex* pairedConvex = nullptr;
    bool firstHalf = true;
    bool splitMain = false;
    U32 squareId = 0; // (x << 16) | (y & 0xffff), unwrapped square coordinates
    U32 material = 0;
    Point3F corners[4];
    Point3F normals[2];
    Box3F box; // world space
};
