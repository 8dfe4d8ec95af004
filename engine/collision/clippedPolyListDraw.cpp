// ClippedPolyList::debugDraw: the kept polygons through a GL vertex array over the vertex
// table.
#include "collision/clippedPolyList.h"

#include "platform/glEntryTable.h"

// Draws the same index ranges twice over one vertex array, first as blended fills and then as
// opaque line loops, so the outlines land on top of the fills.
static_assert(sizeof(ClipVertex) == 16, "the vertex array strides over 16-byte vertices");

void ClippedPolyList::debugDraw() const {
    const Vector<PolyListPolygon>& kept = mTables.polygons;
    const Vector<U32>& indices = mTables.indices;
    glVertexPointer(3, GL_FLOAT, sizeof(ClipVertex), mTables.vertices.data());
    glEnableClientState(GL_VERTEX_ARRAY);

    glColor4f(1.0f, 0.0f, 0.0f, 0.25f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Without this, polygons turned away from the viewer could be missing from the fill.
    glDisable(GL_CULL_FACE);
    for (const PolyListPolygon& polygon : kept) {
        // vertexStart counts entries of the index table, and those entries in turn pick vertices
        // from the vertex array.
        glDrawElements(GL_POLYGON, GLsizei(polygon.vertexCount), GL_UNSIGNED_INT,
                       indices.data() + polygon.vertexStart);
    }

    glColor3f(0.6f, 0.6f, 0.6f);
    glDisable(GL_BLEND);
    for (const PolyListPolygon& polygon : kept) {
        glDrawElements(GL_LINE_LOOP, GLsizei(polygon.vertexCount), GL_UNSIGNED_INT,
                       indices.data() + polygon.vertexStart);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}
