// InteriorConvex: bounds, support vertex, contact features and polygons of one hull.
//
// Feature string of a hull vertex (bytes): n, then n positions in the hull's vertex list;
// e, then e pairs of positions in that list of n; f, then per polygon its vertex count c, a
// plane byte and c positions in the list of n (a fan).
// Poly-list string of a hull (bytes): P plane count (0 ends it); P plane group masks; N
// point count, two bytes high first; N point group masks; Q polygon count; per polygon:
// vertex count c, group mask, plane position, c point positions of two bytes high first.
// The strings are checked when the interior is loaded.
#include "interior/interiorConvex.h"

#include "collision/abstractPolyList.h"
#include "collision/convexFeatureSet.h"
#include "core/log.h"
#include "interior/interior.h"
#include "math/mathBackend.h"
#include "platform/scratchBlock.h"
#include "sim/sceneObject.h"

// The tables of the hull's set: the regular set or the vehicle set.
struct InteriorConvex::Tables {
    const Interior::ConvexHull& hull;
    const U32* pointIndices;  // from the hull's first vertex
    const U32* featureStarts; // likewise
    const U8* featureStrings;
    const U32* polyListPointIndices; // from the hull's first poly-list point
    const U16* polyListPlaneRefs;    // from the hull's first poly-list plane
    const U8* polyListString;        // the hull's string
    const Point3F* points;
    U32 pointStrideBytes;

    const Point3F& point(U32 index) const {
        return *reinterpret_cast<const Point3F*>(reinterpret_cast<const U8*>(points) +
                                                 index * pointStrideBytes);
    }
};

InteriorConvex::InteriorConvex() {
    mType = InteriorConvexType;
    bounds = Box3F(Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 0.0f));
}

InteriorConvex::Tables InteriorConvex::tables() const {
    const Interior& in = *interior;
    if (hullIndex >= 0) {
        const Interior::ConvexHull& hull = in.convexHulls[hullIndex];
        return {hull,
                in.hullPointIndices.data() + hull.hullStart,
                in.hullFeatureStringStarts.data() + hull.hullStart,
                in.hullFeatureStrings.data(),
                in.polyListPointIndices.data() + hull.polyListPointStart,
                in.polyListPlaneRefs.data() + hull.polyListPlaneStart,
                in.polyListStrings.data() + hull.polyListStringStart,
                reinterpret_cast<const Point3F*>(in.points.data()),
                sizeof(Interior::PaddedPoint)};
    }
    const Interior::ConvexHull& hull = in.vehicleHulls[-hullIndex - 1];
    return {hull,
            in.vehicleHullPointIndices.data() + hull.hullStart,
            in.vehicleHullFeatureStringStarts.data() + hull.hullStart,
            in.vehicleHullFeatureStrings.data(),
            in.vehiclePolyListPointIndices.data() + hull.polyListPointStart,
            in.vehiclePolyListPlaneRefs.data() + hull.polyListPlaneStart,
            in.vehiclePolyListStrings.data() + hull.polyListStringStart,
            in.vehiclePoints.data(),
            sizeof(Point3F)};
}

Box3F InteriorConvex::boundsUnder(const Matrix44F& transform, const Point3F& scale) const {
    Box3F box(Point3F(bounds.min.x * scale.x, bounds.min.y * scale.y, bounds.min.z * scale.z),
              Point3F(bounds.max.x * scale.x, bounds.max.y * scale.y, bounds.max.z * scale.z));
    MathBackend::transformBox(transform, box.min, box.max);
    return box;
}

Box3F InteriorConvex::objectBounds() const {
    return boundsUnder(mOwner->getTransform(), mOwner->getScale());
}

Point3F InteriorConvex::supportVertex(const Point3F& direction) const {
    const Tables t = tables();
    const U32 count = t.hull.hullCount;
    const U32 bytes = count * sizeof(F32);
    F32* products = reinterpret_cast<F32*>(ScratchBlock::take(bytes));
    if (!products) {
        return t.point(t.pointIndices[supportPosition(direction)]);
    }
    MathBackend::dotProductsIndexed(direction, t.points, count, t.pointStrideBytes,
                                    t.pointIndices, products);
    U32 best = 0;
    for (U32 i = 1; i < count; ++i) {
        if (products[i] > products[best]) {
            best = i;
        }
    }
    ScratchBlock::giveBack(bytes);
    return t.point(t.pointIndices[best]);
}

U32 InteriorConvex::supportPosition(const Point3F& direction) const {
    const Tables t = tables();
    U32 best = 0;
    F32 bestProduct = mDot(direction, t.point(t.pointIndices[0]));
    for (U32 i = 1; i < t.hull.hullCount; ++i) {
        const F32 product = mDot(direction, t.point(t.pointIndices[i]));
        if (product > bestProduct) {
            best = i;
            bestProduct = product;
        }
    }
    return best;
}

void InteriorConvex::collectFeatures(const Matrix44F& transform, const Point3F& direction,
                                     ConvexFeatureSet* feature) {
    feature->material = 0;
    feature->object = mOwner;
    const Tables t = tables();
    const U8* s = t.featureStrings + t.featureStarts[supportPosition(direction)];
    // String position -> vertex number in the feature.
    U32 vertexOf[256];
    const U32 pointCount = *s++;
    for (U32 k = 0; k < pointCount; ++k) {
        Point3F vertex;
        transform.transformPointTo(t.point(t.pointIndices[*s++]), vertex);
        vertexOf[k] = feature->vertices.size();
        feature->vertices.pushBack(vertex);
    }
    const U32 edgeCount = *s++;
    for (U32 k = 0; k < edgeCount; ++k, s += 2) {
        feature->edges.pushBack({{vertexOf[s[0]], vertexOf[s[1]]}});
    }
    const U32 polygonCount = *s++;
    for (U32 k = 0; k < polygonCount; ++k) {
        const U32 corners = s[0];
        const U8* fan = s + 2; // past the count and the plane byte
        for (U32 i = 2; i < corners; ++i) {
            ConvexFeatureSet::Face face;
            face.vertex[0] = vertexOf[fan[0]];
            face.vertex[1] = vertexOf[fan[i - 1]];
            face.vertex[2] = vertexOf[fan[i]];
            Plane3F plane;
            plane.setFromThreePoints(feature->vertices[face.vertex[0]],
                                     feature->vertices[face.vertex[1]],
                                     feature->vertices[face.vertex[2]]);
            face.normal = plane.normal();
            feature->faces.pushBack(face);
        }
        s = fan + corners;
    }
}

namespace {

U32 readWord(const U8*& s) {
    const U32 value = (U32(s[0]) << 8) | s[1];
    s += 2;
    return value;
}

} // namespace

void InteriorConvex::emitPolygons(AbstractPolyList* list) {
    list->applyObjectTransform(mOwner->getTransform(), mOwner->getScale());
    list->setCurrentObject(mOwner);
    const Tables t = tables();
    const U8* s = t.polyListString;
    const U32 planeCount = *s++;
    if (planeCount == 0) {
        return;
    }
    const U8* planeMasks = s;
    s += planeCount;
    const U32 base = list->appendPlane(interior->getPlane(t.polyListPlaneRefs[0]));
    U32 groups = list->acceptsPlaneIndex(base) ? planeMasks[0] : 0;
    for (U32 i = 1; i < planeCount; ++i) {
        list->appendPlane(interior->getPlane(t.polyListPlaneRefs[i]));
        if (list->acceptsPlaneIndex(base + i)) {
            groups |= planeMasks[i];
        }
    }
    const U32 pointCount = readWord(s);
    const U8* pointMasks = s;
    s += pointCount;
    const U32 bytes = pointCount * sizeof(U32);
    U32* listIndex = reinterpret_cast<U32*>(ScratchBlock::take(bytes));
    if (!listIndex) {
        Con::logError("InteriorConvex::emitPolygons: no scratch room for %u points", pointCount);
        return;
    }
    const U32 NotAppended = 0xFFFFFFFFu;
    for (U32 q = 0; q < pointCount; ++q) {
        listIndex[q] = pointMasks[q] & groups
                           ? list->appendPoint(t.point(t.polyListPointIndices[q]))
                           : NotAppended;
    }
    const U32 polygonCount = *s++;
    for (U32 k = 0; k < polygonCount; ++k) {
        const U32 corners = s[0];
        const U8 mask = s[1];
        const U32 plane = s[2];
        s += 3;
        if (!(mask & groups)) {
            s += 2 * corners;
            continue;
        }
        list->openPolygon(0, t.polyListPlaneRefs[plane]);
        for (U32 i = 0; i < corners; ++i) {
            const U32 q = readWord(s);
            // A point outside the polygon's groups is appended when first named.
            if (listIndex[q] == NotAppended) {
                listIndex[q] = list->appendPoint(t.point(t.polyListPointIndices[q]));
            }
            list->appendVertex(listIndex[q]);
        }
        list->usePlaneIndex(base + plane);
        list->closePolygon();
    }
    ScratchBlock::giveBack(bytes);
}
