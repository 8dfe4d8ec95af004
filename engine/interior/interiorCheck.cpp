// The checks run after a detail-level record is read: every stored index and range lies
// inside the table it names, windings fit their buffers and the BSP is a tree. The query,
// render and collision code indexes the tables without checking again.
#include "interior/interior.h"

#include "core/log.h"
#include "dgl/materialList.h"
#include "interior/interiorTableCheck.h"

#include <cstring>

namespace Check = InteriorTableCheck;

namespace {

// Each table check and each message logged here carries this label, so a failure in the vehicle
// tables is also reported under Interior::read.
const char* const InteriorCheckOwner = "Interior::read";

// Hidden-surface windings; their planes are checked when planeCount is given.
bool checkWindings(const char* table, const Vector<Interior::HiddenSurface>& surfaces,
                   U32 windingCount, const U32* planeCount) {
    // The scan stops at the first bad entry, and an empty table passes.
    for (U32 i = 0; i < surfaces.size(); ++i) {
        const Interior::HiddenSurface& s = surfaces[i];
        // The plane number is only part of planeRef, so the other bits are masked off before it is
        // compared with the table size. A null planeCount short-circuits ahead of the dereference;
        // checkVehicleTables relies on that.
        if (!Check::range(InteriorCheckOwner, table, i, "windings", s.windingStart, s.windingCount,
                          windingCount) ||
            !Check::atMost(InteriorCheckOwner, table, i, "winding points", s.windingCount,
                           Interior::MaxSurfaceWinding) ||
            (planeCount && !Check::index(InteriorCheckOwner, table, i, "plane",
                                         s.planeRef & Interior::PlaneIndexMask, *planeCount))) {
            return false;
        }
    }
    return true;
}

// Only the extent of each span is checked here. The limit on points per polygon is applied in
// checkZonesAndPortals, to the spans that portals refer to.
bool checkSpans(const char* table, const Vector<Interior::WindingSpan>& spans, U32 windingCount) {
    for (U32 i = 0; i < spans.size(); ++i) {
        if (!Check::range(InteriorCheckOwner, table, i, "windings", spans[i].windingStart,
                          spans[i].windingCount, windingCount)) {
            return false;
        }
    }
    return true;
}

// A surface's light-map index names a picture, and its rectangle lies inside it.
bool checkLightMapRectangle(const char* table, U32 entry, U32 lightMap,
                            const Interior::Surface& surface,
                            const Vector<Interior::LightMap>& lightMaps) {
    // This has to come first, because the index is used to fetch the picture just below.
    if (!Check::index(InteriorCheckOwner, table, entry, "light map", lightMap, lightMaps.size())) {
        return false;
    }
    const GBitmap& picture = *lightMaps[lightMap].bitmap;
    // Columns and rows are tested as two separate runs against the picture's own size. For
    // example, an offset of 200 with a size of 64 needs 264 columns, so it fails on a picture 256
    // wide.
    return Check::range(InteriorCheckOwner, table, entry, "light-map columns",
                        surface.lightMapOffsetX, surface.lightMapSizeX, picture.width) &&
           Check::range(InteriorCheckOwner, table, entry, "light-map rows", surface.lightMapOffsetY,
                        surface.lightMapSizeY, picture.height);
}

} // namespace

// Returns false at the first failure. The vehicle tables are not covered here; checkVehicleTables
// handles them and has to be called separately.
bool Interior::checkTables() const {
    // The zone and plane counts are held in locals because the tree check and checkWindings take
    // them by address.
    const U32 zoneCount = zones.size();
    const U32 planeCount = planes.size();
    if (!Check::bspTree(InteriorCheckOwner, "bspNodes", Check::linksOf(bspNodes), planes.size(),
                        solidLeaves.size(), &zoneCount)) {
        return false;
    }
    // This loop only proves that each leaf's run lies inside solidLeafSurfaces. The entries of
    // that list are checked once for the whole table below, against both the surface and the
    // hidden-surface counts.
    for (U32 i = 0; i < solidLeaves.size(); ++i) {
        if (!Check::range(InteriorCheckOwner, "solidLeaves", i, "solidLeafSurfaces",
                          solidLeaves[i].surfaceIndex, solidLeaves[i].surfaceCount,
                          solidLeafSurfaces.size())) {
            return false;
        }
    }
    // The chain runs left to right and stops at the first failure, so a later check can rely on an
    // earlier one. For instance, windingSpans have been bounded before checkZonesAndPortals reads
    // their point counts, and surfaces have been verified before checkLightAnimation uses their
    // light-map sizes.
    return Check::surfaceRefs(InteriorCheckOwner, "solidLeafSurfaces", solidLeafSurfaces,
                              surfaces.size(), hiddenSurfaces.size()) &&
           Check::indices(InteriorCheckOwner, "windings", windings, points.size()) &&
           checkSpans("windingSpans", windingSpans, windings.size()) && checkZonesAndPortals() &&
           checkSurfaces() &&
           checkWindings("hiddenSurfaces", hiddenSurfaces, windings.size(), &planeCount) &&
           checkLightAnimation() && checkSubObjects() &&
           checkHullTables(hullTables(false), points.size(), hiddenSurfaces.size());
}

bool Interior::checkZonesAndPortals() const {
    for (U32 i = 0; i < zones.size(); ++i) {
        const Zone& zone = zones[i];
        // Both runs must be known to fit before the ordering loop below reads zoneSurfaces through
        // surfaceStart.
        if (!Check::range(InteriorCheckOwner, "zones", i, "zonePortals", zone.portalStart,
                          zone.portalCount, zonePortals.size()) ||
            !Check::range(InteriorCheckOwner, "zones", i, "zoneSurfaces", zone.surfaceStart,
                          zone.surfaceCount, zoneSurfaces.size())) {
            return false;
        }
        // Runs are merged by the render preparation: ascending, without repeats.
        for (U32 k = 1; k < zone.surfaceCount; ++k) {
            // Using >= rejects repeats as well as descents: a run of 3, 7, 9 passes, while 3, 7, 7
            // fails at k = 2. Starting at k = 1 lets empty and single-entry runs through. The
            // order holds within one zone only, so the next zone's run may begin with a lower
            // index.
            if (zoneSurfaces[zone.surfaceStart + k - 1] >= zoneSurfaces[zone.surfaceStart + k]) {
                Con::logError("%s: zones entry %u lists its surfaces out of order",
                              InteriorCheckOwner, i);
                return false;
            }
        }
    }
    // The stored values are checked after the ordering test, which only compares them with each
    // other and never uses them as indices.
    if (!Check::indices(InteriorCheckOwner, "zoneSurfaces", zoneSurfaces, surfaces.size()) ||
        !Check::indices(InteriorCheckOwner, "zonePortals", zonePortals, portals.size())) {
        return false;
    }
    for (U32 i = 0; i < portals.size(); ++i) {
        const Portal& portal = portals[i];
        // Both sides of a portal must name an existing zone, so with an empty zones table no
        // portal can pass. The span range is settled here because the loop below indexes
        // windingSpans with it.
        if (!Check::index(InteriorCheckOwner, "portals", i, "plane",
                          portal.planeRef & PlaneIndexMask, planes.size()) ||
            !Check::range(InteriorCheckOwner, "portals", i, "windingSpans", portal.spanStart,
                          portal.spanCount, windingSpans.size()) ||
            !Check::index(InteriorCheckOwner, "portals", i, "front zone", portal.frontZone,
                          zones.size()) ||
            !Check::index(InteriorCheckOwner, "portals", i, "back zone", portal.backZone,
                          zones.size())) {
            return false;
        }
        for (U32 k = 0; k < portal.spanCount; ++k) {
            // The limit applies to each span on its own, so a portal made of several spans may
            // have more points in total than MaxPortalWinding.
            if (!Check::atMost(InteriorCheckOwner, "portals", i, "polygon points",
                               windingSpans[portal.spanStart + k].windingCount, MaxPortalWinding)) {
                return false;
            }
        }
    }
    return true;
}

// Works in two passes: first the fields of each surface record, then the light-map index arrays,
// which can be walked by surface number only once their lengths are known to match.
bool Interior::checkSurfaces() const {
    // A missing material list counts as zero materials. An interior without surfaces still passes
    // then, but any surface fails its material check.
    const U32 materialCount = materialList ? materialList->size() : 0;
    for (U32 i = 0; i < surfaces.size(); ++i) {
        const Surface& s = surfaces[i];
        // The light-state run is held against lightStateEntryCount, the same bound
        // checkLightAnimation applies to lightStateIndex, so both sides agree on how many entries
        // exist.
        if (!Check::range(InteriorCheckOwner, "surfaces", i, "windings", s.windingStart,
                          s.windingCount, windings.size()) ||
            !Check::atMost(InteriorCheckOwner, "surfaces", i, "winding points", s.windingCount,
                           MaxSurfaceWinding) ||
            !Check::index(InteriorCheckOwner, "surfaces", i, "plane", s.planeRef & PlaneIndexMask,
                          planes.size()) ||
            !Check::index(InteriorCheckOwner, "surfaces", i, "material", s.textureIndex,
                          materialCount) ||
            !Check::index(InteriorCheckOwner, "surfaces", i, "texGenEquations entry", s.texGenIndex,
                          texGenEquations.size()) ||
            !Check::range(InteriorCheckOwner, "surfaces", i, "light-state entries",
                          s.lightStateStart, s.lightStateCount, lightStateEntryCount)) {
            return false;
        }
    }
    // Alarm indices may be left out only when the array is empty and hasAlarmState is false. With
    // 10 surfaces, an empty array fails if hasAlarmState is set, and an array of 4 fails whether
    // or not it is set.
    const bool alarmIndexed = !alarmLightMapIndex.empty() || hasAlarmState;
    // The index arrays run parallel to surfaces, one entry per surface. The loop below reads them
    // by surface number, so a shorter array would be read past its end.
    if (normalLightMapIndex.size() != surfaces.size() ||
        (alarmIndexed && alarmLightMapIndex.size() != surfaces.size())) {
        Con::logError("%s: %u surfaces have %u normal and %u alarm light-map indices",
                      InteriorCheckOwner, surfaces.size(), normalLightMapIndex.size(),
                      alarmLightMapIndex.size());
        return false;
    }
    for (U32 i = 0; i < surfaces.size(); ++i) {
        // A surface stores a single rectangle for both lighting states, so that rectangle has to
        // fit the normal picture and, when alarm indices are present, the alarm picture too.
        if (!checkLightMapRectangle("normalLightMapIndex", i, normalLightMapIndex[i], surfaces[i],
                                    lightMaps) ||
            (alarmIndexed && !checkLightMapRectangle("alarmLightMapIndex", i, alarmLightMapIndex[i],
                                                     surfaces[i], lightMaps))) {
            return false;
        }
    }
    return true;
}

// Follows the chain from lights to states to state data to surfaces. Each table is scanned whole,
// so entries that no light refers to must be valid as well.
bool Interior::checkLightAnimation() const {
    for (U32 i = 0; i < animatedLights.size(); ++i) {
        const AnimatedLight& light = animatedLights[i];
        // The name offset must lie strictly inside the buffer, which leaves the terminator search
        // below at least one byte to look at.
        if (!Check::index(InteriorCheckOwner, "animatedLights", i, "name offset", light.nameIndex,
                          nameBuffer.size()) ||
            !Check::range(InteriorCheckOwner, "animatedLights", i, "lightStates", light.stateIndex,
                          light.stateCount, lightStates.size())) {
            return false;
        }
        // The search covers only the rest of the buffer: with 12 bytes and an offset of 8 it looks
        // at 4. Without a terminator there, reading the name as a C string would run past the end.
        if (!std::memchr(nameBuffer.data() + light.nameIndex, '\0',
                         nameBuffer.size() - light.nameIndex)) {
            Con::logError("%s: animatedLights entry %u has an unterminated name",
                          InteriorCheckOwner, i);
            return false;
        }
    }
    for (U32 i = 0; i < lightStates.size(); ++i) {
        if (!Check::range(InteriorCheckOwner, "lightStates", i, "lightStateData",
                          lightStates[i].dataIndex, lightStates[i].dataCount,
                          lightStateData.size())) {
            return false;
        }
    }
    for (U32 i = 0; i < lightStateData.size(); ++i) {
        const LightStateData& data = lightStateData[i];
        // The surface index is verified before it is used to fetch the surface whose rectangle
        // gives the map size.
        if (!Check::index(InteriorCheckOwner, "lightStateData", i, "surface", data.surfaceIndex,
                          surfaces.size()) ||
            !Check::index(InteriorCheckOwner, "lightStateData", i, "light-state entry",
                          data.lightStateIndex, lightStateEntryCount)) {
            return false;
        }
        // An intensity map covers the surface's light-map rectangle.
        const Surface& surface = surfaces[data.surfaceIndex];
        // NoIntensityMap marks an entry without a map and skips the test. Otherwise the map takes
        // one byte per light-map texel: a 16 by 8 rectangle needs 128 bytes, so a mapIndex of 100
        // requires a buffer of at least 228.
        if (data.mapIndex != NoIntensityMap &&
            !Check::range(InteriorCheckOwner, "lightStateData", i, "intensity map bytes",
                          data.mapIndex, U32(surface.lightMapSizeX) * surface.lightMapSizeY,
                          stateDataBuffer.size())) {
            return false;
        }
    }
    return true;
}

bool Interior::checkSubObjects() const {
    // Zone 0 stands for the placed interior's own zone.
    for (U32 i = 0; i < subObjects.size(); ++i) {
        const U32 zone = subObjects[i]->getZone();
        // Zone 0 bypasses the lookup and is accepted even when the zones table is empty; any other
        // number must be a valid index into zones.
        if (zone != 0 &&
            !Check::index(InteriorCheckOwner, "subObjects", i, "zone", zone, zones.size())) {
            return false;
        }
    }
    return true;
}

// Shared by the main and the vehicle hull sets. The caller supplies the point and hidden-surface
// counts because each set has its own, whereas planes and surfaces are taken from this interior in
// both cases.
bool Interior::checkHullTables(const HullTables& tables, U32 pointCount,
                               U32 hiddenSurfaceCount) const {
    // Slot 0 names the hull table itself and slots 2 to 8 name the lists it refers to, so the
    // order of names must stay in step with the subscripts used here.
    const char* const* names = tables.names;
    // The set is recognised by address, so tables.hulls must point at the vehicleHulls member
    // itself and not at a copy.
    const bool vehicle = tables.hulls == &vehicleHulls;
    // The loop settles where each hull's runs begin. The contents of the lists are then checked
    // once for the whole set, and checkHullStrings runs after those checks have passed.
    for (U32 i = 0; i < tables.hulls->size(); ++i) {
        const ConvexHull& hull = (*tables.hulls)[i];
        // One start and count serve both the point indices and the feature string starts, so with
        // hullStart 40 and hullCount 8 both lists need at least 48 entries. Plane, poly-list plane
        // and poly-list point starts are only bounded from above and may equal the table size, as
        // for an empty list at the end. The poly-list string start must name an existing element.
        if (!Check::range(InteriorCheckOwner, names[0], i, names[2], hull.hullStart, hull.hullCount,
                          tables.pointIndices->size()) ||
            !Check::range(InteriorCheckOwner, names[0], i, names[4], hull.hullStart, hull.hullCount,
                          tables.featureStringStarts->size()) ||
            !Check::range(InteriorCheckOwner, names[0], i, names[5], hull.surfaceStart,
                          hull.surfaceCount, tables.surfaceIndices->size()) ||
            !Check::atMost(InteriorCheckOwner, names[0], i, names[3], hull.planeStart,
                           tables.planeIndices->size()) ||
            !Check::atMost(InteriorCheckOwner, names[0], i, names[6], hull.polyListPlaneStart,
                           tables.polyListPlaneRefs->size()) ||
            !Check::atMost(InteriorCheckOwner, names[0], i, names[7], hull.polyListPointStart,
                           tables.polyListPointIndices->size()) ||
            !Check::index(InteriorCheckOwner, names[0], i, names[8], hull.polyListStringStart,
                          tables.polyListStrings->size())) {
            return false;
        }
    }
    // The vehicle set's face-plane list is never resolved; its poly-list planes are those
    // of the main plane table.
    return (vehicle ||
            Check::planeRefs(InteriorCheckOwner, names[3], *tables.planeIndices, planes.size())) &&
           Check::indices(InteriorCheckOwner, names[2], *tables.pointIndices, pointCount) &&
           Check::indices(InteriorCheckOwner, names[4], *tables.featureStringStarts,
                          tables.featureStrings->size()) &&
           Check::surfaceRefs(InteriorCheckOwner, names[5], *tables.surfaceIndices, surfaces.size(),
                              hiddenSurfaceCount) &&
           Check::planeRefs(InteriorCheckOwner, names[6], *tables.polyListPlaneRefs,
                            planes.size()) &&
           Check::indices(InteriorCheckOwner, names[7], *tables.polyListPointIndices, pointCount) &&
           checkHullStrings(tables) && (vehicle || checkHullBins());
}

// Reached from checkHullTables for the main set only, since the bins refer to convexHulls.
bool Interior::checkHullBins() const {
    // The number of bins is fixed and not read from a table, so even an unused bin must hold a
    // valid range.
    for (U32 i = 0; i < HullBinCount; ++i) {
        if (!Check::range(InteriorCheckOwner, "hullBins", i, "hullBinIndices", hullBins[i].binStart,
                          hullBins[i].binCount, hullBinIndices.size())) {
            return false;
        }
    }
    return Check::indices(InteriorCheckOwner, "hullBinIndices", hullBinIndices, convexHulls.size());
}

// The main planes and surfaces must already be loaded, because checkHullTables compares vehicle
// hull references with them. Points, windings and hidden surfaces are the vehicle's own, so their
// counts come from the vehicle tables.
bool Interior::checkVehicleTables() const {
    return checkHullTables(hullTables(true), vehiclePoints.size(), vehicleHiddenSurfaces.size()) &&
           Check::indices(InteriorCheckOwner, "vehicleWindings", vehicleWindings,
                          vehiclePoints.size()) &&
           checkSpans("vehicleWindingSpans", vehicleWindingSpans, vehicleWindings.size()) &&
           checkWindings("vehicleHiddenSurfaces", vehicleHiddenSurfaces, vehicleWindings.size(),
                         nullptr);
}
