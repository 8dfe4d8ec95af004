// Interior: construction, destruction and plane references.
#include "interior/interior.h"

#include "dgl/materialList.h"
#include "interior/interiorLMManager.h"

namespace {

// Listed in the order of the table pointers in HullTables, so that a message names the table it is
// about; the vehicle names below keep the same order.
const char* const RegularHullTableNames[] = {
    "convexHulls",       "hullFeatureStrings",      "hullPointIndices",
    "hullPlaneIndices",  "hullFeatureStringStarts", "hullSurfaceIndices",
    "polyListPlaneRefs", "polyListPointIndices",    "polyListStrings"};
const char* const VehicleHullTableNames[] = {"vehicleHulls",
                                             "vehicleHullFeatureStrings",
                                             "vehicleHullPointIndices",
                                             "vehicleHullPlaneIndices",
                                             "vehicleHullFeatureStringStarts",
                                             "vehicleHullSurfaceIndices",
                                             "vehiclePolyListPlaneRefs",
                                             "vehiclePolyListPointIndices",
                                             "vehiclePolyListStrings"};

} // namespace

S32 Interior::smRenderMode = 0;
bool Interior::smFocusedDebug = false;

// Defined here, where MaterialList is a complete type, because the unique_ptr member must be able
// to delete one; the same holds for the destructor.
Interior::Interior() = default;

Interior::~Interior() {
    if (lightMapHandle != NoLightMapHandle) {
        InteriorLMManager::removeInterior(lightMapHandle);
    }
}

Plane3F Interior::getPlane(U16 planeRef) const {
    // The masked index is not tested, so the reference must name an existing plane. 0x8003 gives
    // plane 3 with all four numbers negated: the same plane, but a point 2 in front of it now
    // measures 2 behind.
    const Plane3F& plane = planes[planeRef & PlaneIndexMask];
    if (planeRef & PlaneFlipped) {
        return Plane3F(-plane.x, -plane.y, -plane.z, -plane.d);
    }
    return plane;
}

Interior::HullTables Interior::hullTables(bool vehicle) {
    if (vehicle) {
        // The entries are matched to the fields of HullTables by position alone, and several share
        // a type, so a swapped pair would still compile. They point at this object's own members
        // and must not outlive it.
        return {&vehicleHulls,
                &vehicleHullFeatureStrings,
                &vehicleHullPointIndices,
                &vehicleHullPlaneIndices,
                &vehicleHullFeatureStringStarts,
                &vehicleHullSurfaceIndices,
                &vehiclePolyListPlaneRefs,
                &vehiclePolyListPointIndices,
                &vehiclePolyListStrings,
                VehicleHullTableNames};
    }
    return {&convexHulls,         &hullFeatureStrings,      &hullPointIndices,
            &hullPlaneIndices,    &hullFeatureStringStarts, &hullSurfaceIndices,
            &polyListPlaneRefs,   &polyListPointIndices,    &polyListStrings,
            RegularHullTableNames};
}

bool Interior::isOutsideSurface(S32 index) const {
    // The range is tested before surfaces is read, so -1 or an index equal to the size answers
    // false. Other flags do not matter: 0x30 counts as outside, 0x20 does not.
    return index >= 0 && U32(index) < surfaces.size() &&
           (surfaces[index].surfaceFlags & FlagOutsideVisible) != 0;
}
