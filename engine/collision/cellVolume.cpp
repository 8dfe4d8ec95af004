// The cell volume: the box it starts from, cutting it along splitting-plane trees, drawing.
#include "collision/cellVolume.h"

#include "collision/planeHull.h"
#include "collision/splitTreeNode.h"
#include "core/vector.h"
#include "platform/glEntryTable.h"

#include <utility>

// Starts from a box held as shared vertices, faces and chained edges and cuts it into convex cells
// along splitting trees. intersect walks a tree with a stack of edge chains, split sorts one chain
// by one plane, splitEdge halves the edges that cross it, and append writes each result as a new
// edge. The chain being cut is left as it was, so the first cell survives for the next object's
// tree. buildFromTransformedBox has to run before intersect, which does nothing while there are no
// cells.
CellVolume::CellVolume() = default;

void CellVolume::buildFromTransformedBox(const Matrix44F& transform, const Box3F& box) {
    PlaneHull hull;
    hull.buildFromTransformedBox(transform, box);
    mVertices.setSize(8);
    for (U32 i = 0; i < 8; ++i) {
        mVertices[i].point = hull.points[i];
        mVertices[i].side = 0;
    }
    mFaces.setSize(6);
    for (U32 i = 0; i < 6; ++i) {
        mFaces[i].plane = hull.planes[i];
        mFaces[i].outer = 1;
        mFaces[i].pending = 0;
    }
    // Per side face i: its bottom edge, its top edge, and its vertical edge shared with the
    // face before it.
    mEdges.setSize(0);
    // Corners 0 to 3 form the bottom ring and corner i + 4 lies above corner i; faces 0 to 3 are
    // the sides, 4 the bottom and 5 the top. For i = 0, n is 1 and q is 3, which gives the edges
    // 0-1, 4-5 and 0-4, the last one between faces 0 and 3.
    for (U32 i = 0; i < 4; ++i) {
        const U32 n = (i + 1) % 4;
        const U32 q = (i + 3) % 4;
        mEdges.pushBack({{i, n}, {i, 4}, -1});
        mEdges.pushBack({{i + 4, n + 4}, {i, 5}, -1});
        mEdges.pushBack({{i, i + 4}, {i, q}, -1});
    }
    for (U32 e = 0; e + 1 < mEdges.size(); ++e) {
        mEdges[e].next = S32(e + 1);
    }
    mCells.setSize(0);
    mCells.pushBack({0, -1, nullptr});
    mSplitCount = 0;
}

void CellVolume::append(Chain& chain, const Edge& edge) {
    mEdges.pushBack(edge);
    const S32 index = S32(mEdges.size() - 1);
    mEdges[index].next = -1;
    if (chain.last >= 0) {
        mEdges[chain.last].next = index;
    } else {
        chain.first = index;
    }
    chain.last = index;
}

void CellVolume::intersect(SceneObject* object, const SplitTreeNode* root) {
    if (!root || mCells.size() == 0) {
        return;
    }
    Vector<std::pair<S32, const SplitTreeNode*>> stack;
    // Every tree starts again from the whole box in cell 0, not from the cells that earlier
    // objects left.
    stack.pushBack({mCells[0].firstEdge, root});
    while (!stack.empty()) {
        const auto [list, node] = stack.last();
        stack.popBack();
        if (node->isLeaf()) {
            mCells.pushBack({list, node->leafValue, object});
            continue;
        }
        Chain front;
        Chain back;
        split(list, node, front, back);
        // A side that received no edges, or that has no child node, is dropped and adds no cell.
        if (front.first >= 0 && node->front) {
            stack.pushBack({front.first, node->front});
        }
        if (back.first >= 0 && node->back) {
            stack.pushBack({back.first, node->back});
        }
    }
}

// The node's plane parts the list: whole edges go to their side, crossing edges are halved
// at a new vertex, and each face crossed twice is closed on both sides by the segment
// between its two crossings, bordering the new faces -plane (front) and +plane (back).
void CellVolume::split(S32 list, const SplitTreeNode* node, Chain& front, Chain& back) {
    const Plane3F& plane = node->plane;
    mFaces.pushBack({Plane3F(-plane.x, -plane.y, -plane.z, -plane.d), 0, 0});
    const U32 minusFace = mFaces.size() - 1;
    mFaces.pushBack({plane, 0, 0});
    const U32 plusFace = mFaces.size() - 1;
    ++mSplitCount;
    // Each split has its own pair of codes, so old sides need no clearing: the third split uses 6
    // and 7, and a vertex still holding 5 from the second is measured again. Within one split a
    // vertex shared by several edges is measured once.
    const S32 frontCode = 2 * mSplitCount;
    const U32 firstNewVertex = mVertices.size();
    for (S32 e = list; e >= 0;) {
        const Edge edge = mEdges[e]; // a copy: appending may move the table
        e = edge.next;
        for (U32 end : edge.vertex) {
            Vertex& vertex = mVertices[end];
            if (vertex.side < frontCode) {
                // A vertex exactly on the plane counts as front.
                vertex.side = plane.distanceTo(vertex.point) >= 0.0f ? frontCode : frontCode + 1;
            }
        }
        splitEdge(edge, plane, minusFace, plusFace, firstNewVertex, frontCode, front, back);
    }
}

void CellVolume::splitEdge(const Edge& edge, const Plane3F& plane, U32 minusFace, U32 plusFace,
                           U32 firstNewVertex, S32 frontCode, Chain& front, Chain& back) {
    const S32 sideA = mVertices[edge.vertex[0]].side;
    const S32 sideB = mVertices[edge.vertex[1]].side;
    if (sideA == sideB) {
        append(sideA == frontCode ? front : back, edge);
        return;
    }
    const Point3F a = mVertices[edge.vertex[0]].point;
    const Point3F b = mVertices[edge.vertex[1]].point;
    const Point3F along = b - a;
    const F32 denominator = plane.x * along.x + plane.y * along.y + plane.z * along.z;
    if (denominator == 0.0f) {
        return;
    }
    // With the plane x = 0, a at x = -1 and b at x = 3, the denominator is 4 and t is 1/4, which
    // puts the crossing at x = 0.
    const F32 t = -plane.distanceTo(a) / denominator;
    mVertices.pushBack({a + along * t, 0});
    const U32 crossing = mVertices.size() - 1;
    append(sideA == frontCode ? front : back,
           {{edge.vertex[0], crossing}, {edge.face[0], edge.face[1]}, -1});
    append(sideB == frontCode ? front : back,
           {{edge.vertex[1], crossing}, {edge.face[0], edge.face[1]}, -1});
    for (U32 faceIndex : edge.face) {
        Face& face = mFaces[faceIndex];
        // Vertices made by this split start at firstNewVertex, so a smaller value is left from an
        // earlier split, or is the initial 0, and this is the face's first crossing.
        if (U32(face.pending) < firstNewVertex) {
            face.pending = S32(crossing);
            continue;
        }
        const U32 start = U32(face.pending);
        append(back, {{start, crossing}, {faceIndex, plusFace}, -1});
        append(front, {{start, crossing}, {faceIndex, minusFace}, -1});
    }
}

void CellVolume::render() const {
    if (mVertices.size() == 0) {
        return;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    // The stride of a whole Vertex steps over the side code that follows each point.
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &mVertices[0].point);
    for (U32 c = 0; c < mCells.size(); ++c) {
        const F32 grey = c == 0 ? 0.5f : 1.0f;
        glColor3f(grey, grey, grey);
        glBegin(GL_LINES);
        for (S32 e = mCells[c].firstEdge; e >= 0; e = mEdges[e].next) {
            glArrayElement(GLint(mEdges[e].vertex[0]));
            glArrayElement(GLint(mEdges[e].vertex[1]));
        }
        glEnd();
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}
