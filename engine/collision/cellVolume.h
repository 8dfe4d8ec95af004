// CellVolume: a convex volume cut into cells by the splitting-plane trees of the objects in
// it, for the collision test tool. Cells are bounded by shared faces; each cell is a chain
// of edges (through "next", -1 ending it) whose end points are the volume's vertices.
#pragma once

#include "core/vector.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint.h"
#include "platform/types.h"

class SceneObject;
struct SplitTreeNode;

class CellVolume {
public:
    struct Vertex {
        Point3F point;
        S32 side = 0; // the split's front or back code once this split has looked at it
    };
    struct Face {
        Plane3F plane;
        S32 outer = 0;   // 1 for the faces of the starting box
        S32 pending = 0; // the first crossing met on this face during the current split
    };
    struct Edge {
        U32 vertex[2];
        U32 face[2];
        S32 next = -1;
    };
    struct Cell {
        S32 firstEdge = -1;
        S32 leafValue = -1;
        SceneObject* object = nullptr;
    };

    CellVolume();

    // The box's 8 corners and 6 faces in the order of PlaneHull::buildFromTransformedBox,
    // its 12 edges chained into one cell.
    void buildFromTransformedBox(const Matrix44F& transform, const Box3F& box);
    // Cuts the first cell along every split of the tree; each leaf reached adds a cell of
    // the pieces that reach it.
    void intersect(SceneObject* object, const SplitTreeNode* root);
    // Each cell's edges as lines: the first cell grey, every later one white.
    void render() const;

    const Vector<Vertex>& vertices() const { return mVertices; }
    const Vector<Face>& faces() const { return mFaces; }
    const Vector<Edge>& edges() const { return mEdges; }
    const Vector<Cell>& cells() const { return mCells; }

private:
    // A chain being built: its first and last edge, -1 while empty.
    struct Chain {
        S32 first = -1;
        S32 last = -1;
    };

    void append(Chain& chain, const Edge& edge);
    void split(S32 list, const SplitTreeNode* node, Chain& front, Chain& back);
    void splitEdge(const Edge& edge, const Plane3F& plane, U32 minusFace, U32 plusFace,
                   U32 firstNewVertex, S32 frontCode, Chain& front, Chain& back);

    Vector<Vertex> mVertices;
    Vector<Face> mFaces;
    Vector<Edge> mEdges;
    Vector<Cell> mCells;
    S32 mSplitCount = 0;
};
