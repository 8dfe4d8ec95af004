// PlaneHull's debug drawing through the GL entry table.
#include "collision/planeHull.h"

#include "platform/glEntryTable.h"

namespace {
// Draws a hull's edges and face normals, or the area its leading edges cover during a sweep. Both
// drawings read the hull's point, plane and edge tables and change none of them. The edges go out
// as indexed lines over the point table, while the normals and the sweep are sent vertex by
// vertex.
const F32 NormalLength = 0.2f;

void vertex(const Point3F& p) {
    glVertex3f(p.x, p.y, p.z);
}
} // namespace

void PlaneHull::debugDraw(const ColorF& edgeColor, const ColorF& normalColor) const {
    glVertexPointer(3, GL_FLOAT, sizeof(Point3F), points.data());
    glEnableClientState(GL_VERTEX_ARRAY);
    glColor4f(edgeColor.red, edgeColor.green, edgeColor.blue, edgeColor.alpha);
    // The two end point indices are handed to GL directly as an index array, so they must lie side
    // by side as 32-bit values.
    static_assert(sizeof(Edge) == 16, "edge end points are two neighbouring indices");
    for (const Edge& edge : edges) {
        glDrawElements(GL_LINES, 2, GL_UNSIGNED_INT, edge.vertex);
    }
    glDisableClientState(GL_VERTEX_ARRAY);

    glColor4f(normalColor.red, normalColor.green, normalColor.blue, normalColor.alpha);
    glBegin(GL_LINES);
    for (U32 face = 0; face < planes.size(); ++face) {
        Point3F sum;
        U32 count = 0;
        for (const Edge& edge : edges) {
            if (edge.face[0] == face || edge.face[1] == face) {
                sum = sum + points[edge.vertex[0]] + points[edge.vertex[1]];
                // On a box face, four edges add eight end points, each corner twice, so the mean
                // is the face centre.
                count += 2;
            }
        }
        // A face that no edge names has no centre, and skipping it avoids a division by zero.
        if (count == 0) {
            continue;
        }
        const Point3F start = sum * (1.0f / F32(count));
        vertex(start);
        vertex(start + planes[face].normal() * NormalLength);
    }
    glEnd();
}

void PlaneHull::drawSwept(const Point3F& sweep, F32 time) const {
    for (const Edge& edge : edges) {
        if (!edgeLeads(edge, sweep)) {
            continue;
        }
        const Point3F& start = points[edge.vertex[0]];
        const Point3F& end = points[edge.vertex[1]];
        glColor3f(0.5f, 0.5f, 0.5f);
        glBegin(GL_LINE_LOOP);
        vertex(start);
        vertex(end);
        vertex(end + sweep);
        vertex(start + sweep);
        glEnd();
        // A time above 1 lies past the end of the sweep, so only the covered area is drawn.
        if (time <= 1.0f) {
            const Point3F moved = sweep * time;
            glColor3f(0.5f, 0.5f, 0.0f);
            glBegin(GL_LINES);
            vertex(start + moved);
            vertex(end + moved);
            glEnd();
        }
    }
}
