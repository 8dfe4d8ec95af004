// The load checks of the hull strings: every feature string and poly-list string lies in its
// table, and each count, position and plane byte in it names an entry of its hull. The
// convex reads the strings without checking again.
#include "interior/interior.h"

#include "core/log.h"
#include "interior/interiorTableCheck.h"

namespace {

const char* const InteriorHullCheckOwner = "Interior::read";

// Reads bytes of one string; every read fails once the table ends.
class StringCursor {
public:
    StringCursor(const Vector<U8>& table, U32 offset) : mTable(table), mAt(offset) {}

    bool byte(U32& value) {
        if (mAt >= mTable.size()) {
            return false;
        }
        value = mTable[mAt++];
        return true;
    }
    // A byte below limit.
    bool position(U32 limit) {
        U32 value = 0;
        return byte(value) && value < limit;
    }
    bool word(U32& value) {
        U32 high = 0;
        U32 low = 0;
        if (!byte(high) || !byte(low)) {
            return false;
        }
        value = (high << 8) | low;
        return true;
    }
    bool skip(U32 count) {
        if (mTable.size() - mAt < count) {
            return false;
        }
        mAt += count;
        return true;
    }

private:
    const Vector<U8>& mTable;
    U32 mAt;
};

// Points of the hull's vertex list, edges and polygons between them, polygons on the hull's
// planes (planeLimit: the plane list entries from the hull's first).
bool featureStringIsSound(const Vector<U8>& table, U32 offset, U32 hullCount, U32 planeLimit) {
    StringCursor s(table, offset);
    U32 points = 0;
    if (!s.byte(points)) {
        return false;
    }
    for (U32 k = 0; k < points; ++k) {
        if (!s.position(hullCount)) {
            return false;
        }
    }
    U32 edges = 0;
    if (!s.byte(edges)) {
        return false;
    }
    for (U32 k = 0; k < 2 * edges; ++k) {
        if (!s.position(points)) {
            return false;
        }
    }
    U32 polygons = 0;
    if (!s.byte(polygons)) {
        return false;
    }
    for (U32 k = 0; k < polygons; ++k) {
        U32 corners = 0;
        if (!s.byte(corners) || !s.position(planeLimit)) {
            return false;
        }
        for (U32 i = 0; i < corners; ++i) {
            if (!s.position(points)) {
                return false;
            }
        }
    }
    return true;
}

// Planes and points within the hull's poly-list tables (the entries from its first).
bool polyListStringIsSound(const Vector<U8>& table, U32 offset, U32 planeLimit, U32 pointLimit) {
    StringCursor s(table, offset);
    U32 planes = 0;
    if (!s.byte(planes)) {
        return false;
    }
    if (planes == 0) {
        return true;
    }
    U32 points = 0;
    if (planes > planeLimit || !s.skip(planes) || !s.word(points) || points > pointLimit ||
        !s.skip(points)) {
        return false;
    }
    U32 polygons = 0;
    if (!s.byte(polygons)) {
        return false;
    }
    for (U32 k = 0; k < polygons; ++k) {
        U32 corners = 0;
        U32 mask = 0;
        if (!s.byte(corners) || !s.byte(mask) || !s.position(planes)) {
            return false;
        }
        for (U32 i = 0; i < corners; ++i) {
            U32 point = 0;
            if (!s.word(point) || point >= points) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool Interior::checkHullStrings(const HullTables& tables) const {
    const char* const* names = tables.names;
    for (U32 i = 0; i < tables.hulls->size(); ++i) {
        const ConvexHull& hull = (*tables.hulls)[i];
        if (hull.hullCount == 0) {
            Con::logError("%s: %s entry %u has no vertex", InteriorHullCheckOwner, names[0], i);
            return false;
        }
        const U32 planeLimit = tables.planeIndices->size() - hull.planeStart;
        for (U32 v = 0; v < hull.hullCount; ++v) {
            const U32 offset = (*tables.featureStringStarts)[hull.hullStart + v];
            if (!featureStringIsSound(*tables.featureStrings, offset, hull.hullCount,
                                      planeLimit)) {
                Con::logError("%s: %s entry %u has a damaged string in %s at vertex %u",
                              InteriorHullCheckOwner, names[0], i, names[1], v);
                return false;
            }
        }
        if (!polyListStringIsSound(*tables.polyListStrings, hull.polyListStringStart,
                                   tables.polyListPlaneRefs->size() - hull.polyListPlaneStart,
                                   tables.polyListPointIndices->size() -
                                       hull.polyListPointStart)) {
            Con::logError("%s: %s entry %u has a damaged string in %s", InteriorHullCheckOwner,
                          names[0], i, names[8]);
            return false;
        }
    }
    return true;
}
