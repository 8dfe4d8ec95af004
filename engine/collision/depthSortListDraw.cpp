// DepthSortList::debugDraw: the sorted polygons in translucent red over the world, and the
// outline of the view box, both drawn in view space carried back into the world.
#include "collision/depthSortList.h"

#include "console/consoleVariables.h"
#include "math/mathBackend.h"
#include "platform/glEntryTable.h"

namespace {
// The corners of each face of the view box; bit 0 of a corner is +x, bit 1 +y, bit 2 +z.
const U32 BoxFaceCorners[6][4] = {
    {0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5},
};

void outlineBox(const Point3F& centre, const Point3F& half) {
    for (const auto& face : BoxFaceCorners) {
        glBegin(GL_LINE_LOOP);
        for (U32 corner : face) {
            const bool px = corner & 1;
            const bool py = corner & 2;
            const bool pz = corner & 4;
            glColor3f(pz ? 1.0f : 0.0f, py ? 1.0f : 0.0f, px ? 1.0f : 0.0f);
            glVertex3f(centre.x + (px ? half.x : -half.x), centre.y + (py ? half.y : -half.y),
                       centre.z + (pz ? half.z : -half.z));
        }
        glEnd();
    }
}
} // namespace

void DepthSortList::debugDraw(bool depthWrite) {
    Matrix44F viewToWorld = mBaseTransform;
    MathBackend::matrixInverse(viewToWorld);
    Matrix44F columnMajor;
    viewToWorld.transposeTo(columnMajor);
    glPushMatrix();
    glMultMatrixf(columnMajor.m);

    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    glDisable(GL_CULL_FACE);
    glColor4f(1.0f, 0.0f, 0.0f, 0.25f);
    glVertexPointer(3, GL_FLOAT, sizeof(ClipVertex), mTables.vertices.data());
    glEnableClientState(GL_VERTEX_ARRAY);
    const S32 only = Con::getVariableInt("$only", -1);
    for (U32 position = 0; position < mSortOrder.size(); ++position) {
        if (only >= 0 && position != U32(only)) {
            continue;
        }
        const PolyListPolygon& polygon = mTables.polygons[mSortOrder[position]];
        glDrawElements(GL_POLYGON, GLsizei(polygon.vertexCount), GL_UNSIGNED_INT,
                       mTables.indices.data() + polygon.vertexStart);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopAttrib();

    outlineBox(Point3F(0.0f, mHalfExtent.y, 0.0f), mHalfExtent);
    glPopMatrix();
}
