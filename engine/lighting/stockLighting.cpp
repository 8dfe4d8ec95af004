// The stock stage's shared pieces: box hulls for a sun light, occluder polygons and the
// static shapes that cast shadows.
#include "lighting/stockLighting.h"

#include "collision/concretePolyList.h"
#include "sceneGraph/lightManager.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"

#include <algorithm>
#include <cmath>

namespace {

// Face normals +X, -X, +Y, -Y, +Z, -Z; corner i of the unit box is (bit 2, bit 1, bit 0).
const Point3F FaceNormals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
// Each row walks round its face, so corner k to corner k + 1 (mod 4) is a box edge: row 0 takes
// the corners with bit 2 set in the order 7, 6, 4, 5. SharedEdges numbers edges by this order, so
// reordering a row means redoing its masks.
const U32 FaceCorners[6][4] = {{7, 6, 4, 5}, {0, 2, 3, 1}, {7, 3, 2, 6},
                               {0, 1, 5, 4}, {7, 5, 1, 3}, {0, 4, 6, 2}};
// Bit k of row f: edge k of face f (corner k to corner k + 1) is shared with column face.
const U32 SharedEdges[6][6] = {{0, 0, 1, 4, 8, 2}, {0, 0, 2, 8, 4, 1}, {8, 2, 0, 0, 1, 4},
                               {4, 1, 0, 0, 2, 8}, {1, 4, 8, 2, 0, 0}, {2, 8, 4, 1, 0, 0}};
const U32 Opposite[6] = {1, 0, 3, 2, 5, 4};

// Flipping d along with the normal leaves the plane where it is and only swaps its front and back.
Plane3F negated(const Plane3F& p) {
    return Plane3F(-p.x, -p.y, -p.z, -p.d);
}

// Both normals must point the same way, so a plane and its negation are not duplicates. The dot
// product test assumes unit normals.
bool duplicatePlanes(const Plane3F& a, const Plane3F& b) {
    return mDot(a.normal(), b.normal()) > 0.999f && std::fabs(a.d - b.d) < 0.001f;
}

} // namespace

ColorF clampColour(const ColorF& c) {
    return ColorF(std::clamp(c.red, 0.0f, 1.0f), std::clamp(c.green, 0.0f, 1.0f),
                  std::clamp(c.blue, 0.0f, 1.0f), std::clamp(c.alpha, 0.0f, 1.0f));
}

// Afterwards built() is false. build calls this first, so a light it refuses leaves nothing behind
// from the previous one.
void BoxLightHull::clear() {
    mBoxShadow.reset();
    mBoxFaces.clear();
    mBoxBackPlanes.clear();
    mSilhouettePlanes.clear();
}

bool BoxLightHull::build(const Box3F& objectBox, const Matrix44F& transform, const Point3F& scale,
                         const LightDescription& light) {
    clear();
    if (light.type != LightDescription::Vector) {
        return false;
    }
    Point3F corners[8];
    for (U32 i = 0; i < 8; ++i) {
        const Point3F p((i & 4) ? objectBox.max.x : objectBox.min.x,
                        (i & 2) ? objectBox.max.y : objectBox.min.y,
                        (i & 1) ? objectBox.max.z : objectBox.min.z);
        // The scale is applied in object space, before the transform places the corner.
        transform.transformPointTo(Point3F(p.x * scale.x, p.y * scale.y, p.z * scale.z),
                                   corners[i]);
    }
    // World planes of the six faces: each through its first corner, facing out of the box.
    const Point3F centre = (corners[0] + corners[7]) * 0.5f;
    Plane3F worldPlanes[6];
    for (U32 f = 0; f < 6; ++f) {
        Point3F n;
        // Normals are divided by the scale where points are multiplied by it, which keeps them
        // perpendicular to the scaled faces.
        transform.rotateVectorTo(Point3F(FaceNormals[f].x / scale.x, FaceNormals[f].y / scale.y,
                                         FaceNormals[f].z / scale.z),
                                 n);
        n.normalizeIfLong();
        worldPlanes[f].setFromPointNormal(corners[FaceCorners[f][0]], n);
        // The centre has to lie behind every outward plane. A box with min above max breaks that:
        // with min.x = 1 and max.x = -1, unplaced, face 0 passes through x = -1 with normal +X and
        // has the centre in front, so it is flipped.
        if (worldPlanes[f].distanceTo(centre) > 0.0f) {
            worldPlanes[f] = negated(worldPlanes[f]);
        }
    }
    std::vector<U32> kept;
    for (U32 f = 0; f < 6; ++f) {
        // The direction is the way the light travels, so a face turned toward it has a negative
        // dot product. The limit just above zero lets edge-on faces through: a light straight down
        // keeps the top (-1) and all four sides (0).
        if (mDot(worldPlanes[f].normal(), light.direction) < StockFacingLimit) {
            kept.push_back(f);
        }
    }
    // A light along a box axis also passes faces seen edge-on; those cast nothing, and
    // keeping the first three in table order would lose the face that does.
    if (kept.size() > 3) {
        std::vector<U32> facing;
        for (U32 f : kept) {
            // The limit is negated here, so a face must clearly face the light. For the light
            // straight down the sides at 0 drop out and only the top remains.
            if (mDot(worldPlanes[f].normal(), light.direction) < -StockFacingLimit) {
                facing.push_back(f);
            }
        }
        kept.swap(facing);
    }
    mBoxShadow.reset(new ShadowVolumeTree);
    // Only the direction of this offset matters: it spans the silhouette planes, which are
    // unbounded, so its length does not limit the shadow.
    const Point3F offset = light.direction * 10.0f;
    for (U32 f : kept) {
        Face face;
        for (U32 k = 0; k < 4; ++k) {
            face.points[k] = corners[FaceCorners[f][k]];
        }
        face.plane = negated(worldPlanes[f]);
        insertOccluder(*mBoxShadow, face.points, 4, face.plane, light);
        // Faces are stored in the order of kept, and the silhouette loop relies on mBoxFaces[i]
        // being face kept[i].
        mBoxFaces.push_back(face);
        // The opposite face's plane turned toward the light: the occluder side of the box.
        mBoxBackPlanes.push_back(negated(worldPlanes[Opposite[f]]));
    }
    // Edges between two kept faces lie inside the lit outline and are skipped; the rest form the
    // silhouette. With +X and +Y lit, face 0 skips edge 0 (7 to 6) and face 2 skips edge 3 (6 to
    // 7), leaving six edges.
    for (size_t i = 0; i < kept.size(); ++i) {
        U32 shared = 0;
        for (size_t j = 0; j < kept.size(); ++j) {
            if (i != j) {
                shared |= SharedEdges[kept[i]][kept[j]];
            }
        }
        const Face& face = mBoxFaces[i];
        Point3F faceCentre;
        for (const Point3F& p : face.points) {
            faceCentre.addInPlace(p * 0.25f);
        }
        const Point3F inside = faceCentre + offset * 0.5f;
        for (U32 k = 0; k < 4; ++k) {
            if (shared & (1u << k)) {
                continue;
            }
            const Point3F& p = face.points[k];
            const Point3F& q = face.points[(k + 1) % 4];
            Plane3F edge;
            edge.setFromThreePoints(p, q, q + offset);
            // Turns the plane so that the shadow is in front of it, as a region requires.
            if (edge.distanceTo(inside) < 0.0f) {
                edge = negated(edge);
            }
            mSilhouettePlanes.push_back(edge);
        }
    }
    // With two lit faces the light runs parallel to the remaining axis's faces, so the edges of
    // both faces at either end sweep the same plane. The six planes come down to four, the later
    // of each pair staying.
    if (kept.size() == 2) {
        for (size_t i = 0; i < mSilhouettePlanes.size();) {
            bool later = false;
            for (size_t j = i + 1; j < mSilhouettePlanes.size() && !later; ++j) {
                later = duplicatePlanes(mSilhouettePlanes[i], mSilhouettePlanes[j]);
            }
            if (later) {
                mSilhouettePlanes.erase(mSilhouettePlanes.begin() + long(i));
            } else {
                ++i;
            }
        }
    }
    return true;
}

// Replaces out. The lit faces close the region on the light's side and nothing closes the far
// side, so it holds the box and everything behind it along the light.
void BoxLightHull::shadowHull(std::vector<Plane3F>& out) const {
    out = mSilhouettePlanes;
    for (const Face& face : mBoxFaces) {
        out.push_back(face.plane);
    }
}

// Replaces out. The planes on the unlit side close the region and it stays open toward the light,
// so it holds the box and whatever stands between it and the light.
void BoxLightHull::occluderHull(std::vector<Plane3F>& out) const {
    out = mSilhouettePlanes;
    out.insert(out.end(), mBoxBackPlanes.begin(), mBoxBackPlanes.end());
}

bool BoxLightHull::facesInShadowOf(BoxLightHull& other) {
    if (!other.mBoxShadow || !other.mBoxShadow->root()) {
        return false;
    }
    for (const Face& face : mBoxFaces) {
        // The polygon is borrowed from the other hull's tree and must go back to that same tree,
        // so it is released before the result is looked at.
        ShadowVolumeTree::ShadowPoly* poly = other.mBoxShadow->newPoly();
        poly->numPoints = 4;
        std::copy(face.points, face.points + 4, poly->points);
        poly->plane = face.plane;
        const bool inside = other.mBoxShadow->testPolygon(other.mBoxShadow->root(), poly);
        other.mBoxShadow->releasePoly(poly);
        if (inside) {
            return true;
        }
    }
    return false;
}

// One plane with the whole box behind it is enough. For a plane facing +Z at height 5, a box
// topping out at 4 is outside and one reaching 5 is not. A box can miss the region without lying
// behind any single plane; it then counts as not outside.
bool boxOutsideRegion(const Box3F& box, const std::vector<Plane3F>& region) {
    for (const Plane3F& plane : region) {
        // The corner furthest along the plane's normal.
        const Point3F far(plane.x >= 0.0f ? box.max.x : box.min.x,
                          plane.y >= 0.0f ? box.max.y : box.min.y,
                          plane.z >= 0.0f ? box.max.z : box.min.z);
        if (plane.distanceTo(far) < 0.0f) {
            return true;
        }
    }
    return false;
}

void insertOccluder(ShadowVolumeTree& tree, const Point3F* points, U32 count, const Plane3F& plane,
                    const LightDescription& light, ShadowVolumeTree::SurfaceInfo* surface) {
    if (count < 3 || count > KVUtil::MaxWindingPoints) {
        return;
    }
    ShadowVolumeTree::ShadowPoly* poly = tree.newPoly();
    poly->numPoints = count;
    std::copy(points, points + count, poly->points);
    poly->plane = plane;
    poly->surfaceInfo = surface;
    tree.buildShadowVolume(poly, light);
    // A negative index after building means the polygon has no shadow volume, so it goes back to
    // the tree instead of being inserted.
    if (poly->shadowVolume < 0) {
        tree.releasePoly(poly);
        return;
    }
    tree.insertPoly(poly);
}

void staticShapeShadowCasters(const std::vector<Plane3F>& region, std::vector<SceneObject*>& out) {
    // The visitor is a lambda without captures, so the region and the output list reach it through
    // the user pointer. Hits are appended; out is not cleared.
    struct Gather {
        const std::vector<Plane3F>* region;
        std::vector<SceneObject*>* out;
    } gather{&region, &out};
    Container::clientContainer().visitObjectsOfType(
        StaticShadowCasterObjectType,
        [](SceneObject* object, void* user) {
            Gather& g = *static_cast<Gather*>(user);
            const U32 mask = object->getTypeMask();
            if ((mask & (StaticTSObjectType | StaticShapeObjectType)) &&
                !(mask & (InteriorObjectType | TerrainObjectType)) &&
                !boxOutsideRegion(object->getWorldBox(), *g.region)) {
                g.out->push_back(object);
            }
        },
        &gather);
}

void insertShapeOccluders(ShadowVolumeTree& tree, SceneObject* shape,
                          const LightDescription& light) {
    ConcretePolyList list;
    const Box3F& box = shape->getWorldBox();
    const Point3F centre = box.center();
    // The query volume is the shape's own world box and the sphere around it: half extents of 2, 2
    // and 1 give a radius of 3.
    shape->emitPolygons(&list, box, centre, (box.max - centre).length());
    const Vector<PolyListPolygon>& polygons = list.polygons();
    Point3F points[KVUtil::MaxWindingPoints];
    for (const PolyListPolygon& polygon : polygons) {
        // Written as a negated "less than" so that a plane whose dot product is not a number is
        // skipped too.
        if (!(mDot(polygon.plane.normal(), light.direction) < StockFacingLimit) ||
            polygon.vertexCount < 3 || polygon.vertexCount > KVUtil::MaxWindingPoints) {
            continue;
        }
        for (U32 i = 0; i < polygon.vertexCount; ++i) {
            // vertexStart counts into the index list, which in turn points into the vertices.
            points[i] = list.vertices()[list.indices()[polygon.vertexStart + i]];
        }
        insertOccluder(tree, points, polygon.vertexCount, negated(polygon.plane), light);
    }
}
