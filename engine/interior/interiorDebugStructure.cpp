// The structure debug views: every zone's surfaces in the zone's colour, the visible outlines
// with their normals, and the collision hulls with theirs.
#include "interior/interior.h"

#include "interior/interiorDebugColors.h"
#include "platform/glEntryTable.h"

namespace {

constexpr F32 SurfaceNormalLength = 0.4f;
constexpr F32 HullNormalLength = 0.25f;

// The line has the given length only if direction is a unit vector; it takes the current colour.
void drawLine(const Point3F& from, const Point3F& direction, F32 length) {
    const Point3F to = from + direction * length;
    glBegin(GL_LINES);
    glVertex3fv(&from.x);
    glVertex3fv(&to.x);
    glEnd();
}

} // namespace

// The outline holds indices into points, not positions in windings, and they are not range-checked
// here; both callers pass what surfaceOutline filled in.
void Interior::drawOutline(U32 mode, const U32* outline, U32 count) const {
    glBegin(mode);
    for (U32 k = 0; k < count; ++k) {
        glVertex3fv(&points[outline[k]].point.x);
    }
    glEnd();
}

// Walks the zones themselves rather than the visible surfaces, so surfaces outside the last
// preparation are drawn too. A firstZone of 1 leaves out zone 0.
void Interior::debugDrawZones(U32 firstZone, const U8 (*colors)[3]) const {
    for (U32 z = firstZone; z < zones.size(); ++z) {
        const Zone& zone = zones[z];
        const U32 end = zone.surfaceStart + zone.surfaceCount;
        // A zone whose range runs past the list is skipped whole, whereas a single bad surface
        // number below costs only that surface.
        if (end > zoneSurfaces.size()) {
            continue;
        }
        // White is kept for zone 0; the others cycle through entries 1 to 13, so zone 12 takes
        // entry 13 and zone 13 is back at entry 1.
        InteriorDebugColors::set(colors, z == 0 ? 0 : z % 13 + 1);
        for (U32 k = zone.surfaceStart; k < end; ++k) {
            if (zoneSurfaces[k] < surfaces.size()) {
                debugDrawStrip(surfaces[zoneSurfaces[k]]);
            }
        }
        glColor3f(0.0f, 0.0f, 0.0f);
        // The outlines follow in a second pass, so no later fill of the same zone is drawn after
        // them.
        for (U32 k = zone.surfaceStart; k < end; ++k) {
            if (zoneSurfaces[k] < surfaces.size()) {
                const Surface& surface = surfaces[zoneSurfaces[k]];
                debugDrawSurfaceOutline(surface.windingStart, surface.windingCount);
            }
        }
    }
}

void Interior::debugDrawNormals() const {
    for (const U16 index : renderFrame().visibleSurfaces) {
        U32 outline[MaxSurfaceWinding];
        U32 count = 0;
        // Fills the buffer with the corners in order round the surface, which is why one list
        // serves both the fan and the loop.
        surfaceOutline(index, outline, count);
        glColor3f(1.0f, 1.0f, 1.0f);
        drawOutline(GL_TRIANGLE_FAN, outline, count);
        glColor3f(0.0f, 0.0f, 0.0f);
        drawOutline(GL_LINE_LOOP, outline, count);
        // One normal, from the surface's stored plane, is drawn at each corner, so the red lines
        // of a surface are parallel.
        const Point3F normal = getPlane(surfaces[index].planeRef).normal();
        glColor3f(1.0f, 0.0f, 0.0f);
        for (U32 k = 0; k < count; ++k) {
            drawLine(points[outline[k]].point, normal, SurfaceNormalLength);
        }
    }
}

// Covers the regular hulls only. Colours follow the hull number and skip white, so hulls 0 and 13
// are both blue.
void Interior::debugDrawHulls() const {
    for (U32 i = 0; i < convexHulls.size(); ++i) {
        const ConvexHull& hull = convexHulls[i];
        for (U32 k = hull.surfaceStart;
             k < hull.surfaceStart + hull.surfaceCount && k < hullSurfaceIndices.size(); ++k) {
            const U32 reference = hullSurfaceIndices[k];
            // Hidden surfaces collide but have no outline of their own.
            if ((reference & HiddenSurfaceReference) || reference >= surfaces.size()) {
                continue;
            }
            U32 outline[MaxSurfaceWinding];
            U32 count = 0;
            surfaceOutline(reference, outline, count);
            // The plane below needs three corners.
            if (count < 3) {
                continue;
            }
            InteriorDebugColors::set(InteriorDebugColors::Table, i % 13 + 1);
            drawOutline(GL_TRIANGLE_FAN, outline, count);
            glColor3f(0.0f, 0.0f, 0.0f);
            drawOutline(GL_LINE_LOOP, outline, count);
            Point3F centre(0.0f, 0.0f, 0.0f);
            for (U32 c = 0; c < count; ++c) {
                centre.addInPlace(points[outline[c]].point);
            }
            // The mean of the corners: (0,0,0), (2,0,0), (2,2,0) and (0,2,0) give (1,1,0), where
            // the normal line starts.
            centre = centre * (1.0f / F32(count));
            Plane3F plane;
            // Computed from the drawn corners, not from the stored plane as in debugDrawNormals,
            // so the side it points to shows the order of the outline.
            plane.setFromThreePoints(points[outline[0]].point, points[outline[1]].point,
                                     points[outline[2]].point);
            drawLine(centre, plane.normal(), HullNormalLength);
        }
    }
}
