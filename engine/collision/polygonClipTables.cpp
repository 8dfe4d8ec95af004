// PolygonClipTables: outside masks and the clipping of a closed polygon against the clip
// planes, one plane at a time.
#include "collision/polygonClipTables.h"

#include "core/log.h"

// Collects polygons and cuts each one, as it is closed, down to the part inside every clip plane.
// Clip planes have to be added before the vertices, because a vertex gets its outside mask once,
// when it is stored. A polygon is opened, given its plane and indices, and then closed; closing
// works on the last polygon and the tail of the index table. The limit on planes keeps each
// plane's bit inside the 32-bit mask.
bool PolygonClipTables::addClipPlane(const Plane3F& plane, const char* owner) {
    if (mClipPlanes.size() >= MaxClipPlanes) {
        Con::logError("%s::addClipPlane: refused plane %u, at most %u clip planes", owner,
                      mClipPlanes.size() + 1, MaxClipPlanes);
        return false;
    }
    mClipPlanes.pushBack(plane);
    return true;
}

U32 PolygonClipTables::outsideMask(const Point3F& point) const {
    U32 mask = 0;
    for (U32 i = 0; i < mClipPlanes.size(); ++i) {
        if (mClipPlanes[i].distanceTo(point) > 0.0f) {
            mask |= 1u << i;
        }
    }
    return mask;
}

U32 PolygonClipTables::addVertex(const Point3F& point) {
    ClipVertex vertex;
    vertex.point = point;
    vertex.outsideMask = outsideMask(point);
    vertices.pushBack(vertex);
    return vertices.size() - 1;
}

void PolygonClipTables::openPolygon(SceneObject* object, U32 material, U32 surfaceKey) {
    polygons.pushBack(PolyListPolygon(object, material, surfaceKey, indices.size()));
}

void PolygonClipTables::setPlaneFromVertices(U32 a, U32 b, U32 c) {
    polygons.last().plane.setFromThreePoints(vertices[a].point, vertices[b].point,
                                             vertices[c].point);
}

bool PolygonClipTables::closeLastPolygon() {
    PolyListPolygon& polygon = polygons.last();
    const U32 start = polygon.vertexStart;
    if (mDot(cullNormal, polygon.plane.normal()) > 0.0f) {
        dropLastPolygon();
        return false;
    }
    U32 anyOutside = 0;
    U32 allOutside = ~0u;
    for (U32 i = start; i < indices.size(); ++i) {
        const U32 mask = vertices[indices[i]].outsideMask;
        anyOutside |= mask;
        allOutside &= mask;
    }
    if (anyOutside == 0) {
        polygon.vertexCount = indices.size() - start;
        return true;
    }
    // A bit left in allOutside means that every vertex is beyond the same plane. Masks 1, 3 and 1
    // give anyOutside 3 and allOutside 1, so plane 0 alone rejects the polygon.
    if (allOutside != 0) {
        dropLastPolygon();
        return false;
    }
    U32 loopStart = start;
    U32 loopEnd = indices.size();
    for (U32 k = 0; k < mClipPlanes.size(); ++k) {
        // Planes with no original vertex outside are skipped, since cutting cannot create points
        // beyond them.
        if ((anyOutside & (1u << k)) &&
            !clipPolygonLoop(vertices, indices, mClipPlanes, k, ~0u, loopStart, loopEnd)) {
            dropLastPolygon();
            return false;
        }
    }
    const U32 count = loopEnd - loopStart;
    // Each cut appended a new loop, so the final one is moved down over the original and the
    // intermediate loops. The target lies before the source, so copying forwards overwrites no
    // unread entry.
    for (U32 i = 0; i < count; ++i) {
        indices[start + i] = indices[loopStart + i];
    }
    indices.setSize(start + count);
    polygons.last().vertexCount = count;
    return true;
}

bool clipPolygonLoop(Vector<ClipVertex>& vertices, Vector<U32>& indices,
                     const Vector<Plane3F>& planes, U32 k, U32 laterPlanes, U32& loopStart,
                     U32& loopEnd) {
    const Plane3F plane = planes[k];
    const U32 bit = 1u << k;
    const U32 newStart = indices.size();
    U32 previous = indices[loopEnd - 1];
    for (U32 i = loopStart; i < loopEnd; ++i) {
        const U32 current = indices[i];
        // The end points are copied because adding a vertex may reallocate the table.
        const ClipVertex from = vertices[previous];
        const ClipVertex to = vertices[current];
        if ((from.outsideMask ^ to.outsideMask) & bit) {
            const Point3F direction = to.point - from.point;
            // With from 3 outside and to 1 inside, the dot is -4 and t = -3 / -4 = 0.75.
            const F32 t = -plane.distanceTo(from.point) / mDot(plane.normal(), direction);
            ClipVertex made;
            made.point = from.point + direction * t;
            for (U32 j = k + 1; j < planes.size(); ++j) {
                if ((laterPlanes & (1u << j)) && planes[j].distanceTo(made.point) > 0.0f) {
                    made.outsideMask = 1u << j;
                    // One bit is enough when planes are taken in rising order: the cut against
                    // plane j removes this vertex before any later plane sees it.
                    break;
                }
            }
            vertices.pushBack(made);
            indices.pushBack(vertices.size() - 1);
        }
        // The crossing point goes in before the current vertex, which keeps the loop in order.
        if (!(to.outsideMask & bit)) {
            indices.pushBack(current);
        }
        previous = current;
    }
    if (indices.size() - newStart < 3) {
        return false;
    }
    loopStart = newStart;
    loopEnd = indices.size();
    return true;
}

void PolygonClipTables::dropLastPolygon() {
    // Cutting back to the polygon's start also discards unfinished loops; vertices made by
    // clipping stay in their table until reset.
    indices.setSize(polygons.last().vertexStart);
    polygons.popBack();
}

void PolygonClipTables::reset() {
    polygons.setSize(0);
    vertices.setSize(0);
    indices.setSize(0);
    planes.setSize(0);
}
