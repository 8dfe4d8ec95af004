// Box hulls and hull bins: the strings the interior convex reads (feature strings of the
// vertices, the poly-list string of the hull) written for an axis-aligned box.
#include "content/interiorHulls.h"

#include <algorithm>
#include <cmath>

namespace InteriorHulls {

namespace {

// Writes axis-aligned boxes into the shared collision tables of an interior and sorts the level's
// hulls into a grid over its bounds. A new hull records the current table sizes as its starts and
// then appends its data, so nothing else may append to those tables in between. Two helpers write
// the head of each byte string and the face loop completes both, with one numbering of corners and
// faces throughout. The grid is built from the hulls the level already holds, so it comes after
// the last hull.
struct Side {
    U32 corners[4];
    Point3F normal;
};

// Corners run round the rim of the face, so neighbours differ in one bit. A face's position here
// is also its plane number within the hull and its group bit.
const Side Sides[6] = {{{0, 2, 6, 4}, {-1, 0, 0}}, {{1, 3, 7, 5}, {1, 0, 0}},
                       {{0, 1, 5, 4}, {0, -1, 0}}, {{2, 3, 7, 6}, {0, 1, 0}},
                       {{0, 1, 3, 2}, {0, 0, -1}}, {{4, 5, 7, 6}, {0, 0, 1}}};

// Every corner, the twelve edges, and (appended per face) the six faces.
void writeFeatureHead(std::vector<U8>& f) {
    f.push_back(8);
    for (U8 c = 0; c < 8; ++c) {
        f.push_back(c);
    }
    f.push_back(12);
    // An edge is written from the end whose bit is clear, so it appears once: corner 1 gives 1-3
    // and 1-5. Three bits with four clear corners each make the 12 announced above.
    for (U8 c = 0; c < 8; ++c) {
        for (U8 bit : {1, 2, 4}) {
            if (!(c & bit)) {
                f.insert(f.end(), {c, U8(c | bit)});
            }
        }
    }
    f.push_back(6);
}

// Planes with a group each, the eight points with the groups of the faces they lie on, and
// (appended per face) the six polygons.
void writePolyListHead(std::vector<U8>& s) {
    s.push_back(6);
    for (U32 k = 0; k < 6; ++k) {
        s.push_back(U8(1u << k));
    }
    s.insert(s.end(), {0, 8});
    for (U32 c = 0; c < 8; ++c) {
        // Corner 0 lies on faces 0, 2 and 4, so its mask is 1 + 4 + 16 = 21; corner 7 gets 2 + 8 +
        // 32 = 42.
        U8 mask = 0;
        for (U32 k = 0; k < 6; ++k) {
            for (U32 i : Sides[k].corners) {
                mask |= i == c ? U8(1u << k) : 0;
            }
        }
        s.push_back(mask);
    }
    s.push_back(6);
}

} // namespace

void addBoxHull(InteriorFiles::HullTables& t, const Box3F& box, const std::vector<U32>& surfaceRefs,
                const PlaneRefOf& planeOf, const PointIndexOf& pointOf) {
    const Point3F& lo = box.min;
    const Point3F& hi = box.max;
    Interior::ConvexHull hull;
    hull.minX = lo.x;
    hull.maxX = hi.x;
    hull.minY = lo.y;
    hull.maxY = hi.y;
    hull.minZ = lo.z;
    hull.maxZ = hi.z;
    hull.hullStart = U32(t.pointIndices.size());
    hull.hullCount = 8;
    hull.planeStart = U32(t.planeIndices.size());
    hull.polyListPlaneStart = U32(t.polyListPlaneRefs.size());
    hull.polyListPointStart = U32(t.polyListPointIndices.size());
    hull.polyListStringStart = U32(t.polyListStrings.size());
    hull.surfaceStart = U32(t.surfaceIndices.size());
    t.surfaceIndices.insert(t.surfaceIndices.end(), surfaceRefs.begin(), surfaceRefs.end());
    hull.surfaceCount = U16(surfaceRefs.size());
    Point3F corners[8];
    for (U32 c = 0; c < 8; ++c) {
        corners[c] = Point3F(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z);
        t.pointIndices.push_back(pointOf(corners[c]));
        t.polyListPointIndices.push_back(t.pointIndices.back());
    }
    const U32 featureStart = U32(t.featureStrings.size());
    std::vector<U8>& f = t.featureStrings;
    writeFeatureHead(f);
    std::vector<U8>& s = t.polyListStrings;
    writePolyListHead(s);
    for (U32 k = 0; k < 6; ++k) {
        // Each face turned clockwise seen from outside the box.
        U32 order[4];
        Point3F loop[4];
        for (U32 i = 0; i < 4; ++i) {
            order[i] = Sides[k].corners[i];
            loop[i] = corners[order[i]];
        }
        Point3F turn;
        // Face 1 runs 1, 3, 7, 5 and turns along its normal, so it becomes 1, 5, 7, 3; face 0
        // already turns against its normal and stays as it is.
        mCrossProduct(loop[1] - loop[0], loop[2] - loop[1], turn);
        if (mDot(turn, Sides[k].normal) > 0.0f) {
            std::swap(order[1], order[3]);
        }
        const Point3F& n = Sides[k].normal;
        // The normal has one non-zero component, so a whole corner can stand for the face. With
        // hi.x = 5 the x max face gets -5, and with lo.x = 2 the x min face gets 2: the box lies
        // on the negative side.
        const F32 distance = -mDot(n, n.x + n.y + n.z > 0.0f ? hi : lo);
        const U16 ref = planeOf(n, distance);
        t.planeIndices.push_back(ref);
        t.polyListPlaneRefs.push_back(ref);
        f.insert(f.end(), {4, U8(k), U8(order[0]), U8(order[1]), U8(order[2]), U8(order[3])});
        s.insert(s.end(), {4, U8(1u << k), U8(k)});
        for (U32 i : order) {
            s.insert(s.end(), {0, U8(i)});
        }
    }
    // One start per corner keeps this table in step with pointIndices, although all eight share
    // one string.
    for (U32 c = 0; c < 8; ++c) {
        t.featureStringStarts.push_back(featureStart);
    }
    t.hulls.push_back(hull);
}

void fillHullBins(InteriorFiles::InteriorDescription& d) {
    std::vector<std::vector<U16>> bins(Interior::HullBinCount);
    const Point3F lo = d.boundsMin, hi = d.boundsMax;
    // Bins per unit of length; the level must have an extent above zero in x and y.
    const F32 sx = 16.0f / (hi.x - lo.x), sy = 16.0f / (hi.y - lo.y);
    for (U32 h = 0; h < d.hulls.hulls.size(); ++h) {
        const Interior::ConvexHull& hull = d.hulls.hulls[h];
        const S32 i0 = std::max(S32(std::floor((hull.minX - lo.x) * sx)), 0);
        // The end is exclusive. Over bounds of 0 to 10, a hull from 0 to 5 takes columns 0 to 7
        // and one from 5 to 10 takes 8 to 15.
        const S32 i1 = std::min(S32(std::ceil((hull.maxX - lo.x) * sx)), 16);
        const S32 j0 = std::max(S32(std::floor((hull.minY - lo.y) * sy)), 0);
        const S32 j1 = std::min(S32(std::ceil((hull.maxY - lo.y) * sy)), 16);
        for (S32 i = i0; i < i1; ++i) {
            for (S32 j = j0; j < j1; ++j) {
                bins[i * 16 + j].push_back(U16(h));
            }
        }
    }
    // Starting from an empty list lets the bins be filled again after hulls change.
    d.hullBinIndices.clear();
    for (U32 b = 0; b < bins.size(); ++b) {
        d.hullBins[b] = {U32(d.hullBinIndices.size()), U32(bins[b].size())};
        d.hullBinIndices.insert(d.hullBinIndices.end(), bins[b].begin(), bins[b].end());
    }
}

} // namespace InteriorHulls
