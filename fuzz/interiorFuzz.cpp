// Fuzz target: ".dif" interior files through the interior resource's create function, and
// every query of each detail level that loads: points, boxes, rays, hulls, polygons, the
// convex of every hull and the scoping walk. Seeds: files written by the interior tests'
// writer: the two-room building with every record kind, a file of one empty detail level,
// and row buildings of one and of four rooms (portals of one and two openings, the vehicle
// set).
#include "collision/concretePolyList.h"
#include "collision/convexFeatureSet.h"
#include "core/memStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "interior/boxPolyhedron.h"
#include "interior/interiorConvex.h"
#include "interior/interiorRes.h"
#include "interior/interiorTestBuildings.h"
#include "platform/scratchBlock.h"
#include "sim/rayHitInfo.h"
#include "sim/sceneObject.h"
#include "content/interiorFiles.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

void queryBoxes(Interior& interior) {
    const Box3F& bounds = interior.boundingBox;
    const Box3F boxes[] = {bounds, Box3F(bounds.min, bounds.center()),
                           Box3F(bounds.center(), bounds.center() + Point3F(1, 1, 1))};
    std::vector<U16> zones(interior.zones.size() + 1);
    std::vector<U32> surfaces(IndexSet::Capacity);
    std::vector<U16> hulls(interior.convexHulls.size() + interior.vehicleHulls.size() + 1);
    for (const Box3F& box : boxes) {
        U32 count = 0;
        interior.zonesInBox(box, Matrix44F(), zones.data(), count);
        count = 0;
        interior.surfacesInBox(box, surfaces.data(), count);
        count = 0;
        interior.findHullsInBox(box, hulls.data(), count);
        count = 0;
        interior.findVehicleHullsInBox(box, hulls.data(), count);
        ConcretePolyList list;
        interior.gatherPolygons(&list, box, Matrix44F(), Point3F(1, 1, 1));
    }
}

void queryPoints(const Interior& interior) {
    const Box3F& bounds = interior.boundingBox;
    const Point3F centre = bounds.center();
    RayHitInfo hit;
    interior.zoneOfPoint(centre);
    interior.rayCast(bounds.min, bounds.max, &hit);
    interior.rayCast(centre, centre - Point3F(0, 0, 1000), &hit);
    U32 outline[Interior::MaxSurfaceWinding];
    for (U32 s = 0; s < interior.surfaces.size(); ++s) {
        U32 count = 0;
        interior.surfaceOutline(s, outline, count);
    }
    std::vector<U8> flags(interior.zones.size() + 1);
    for (U32 z = 0; z < interior.zones.size() && z < 8; ++z) {
        interior.scopeZonesFromPoint(S32(z), centre, flags.data());
    }
}

void queryConvexes(Interior& interior) {
    SceneObject owner;
    const S32 regular = S32(interior.convexHulls.size());
    const S32 vehicle = S32(interior.vehicleHulls.size());
    for (S32 k = -vehicle; k < regular; ++k) {
        InteriorConvex convex;
        convex.interior = &interior;
        convex.hullIndex = k;
        convex.setOwner(&owner);
        convex.supportVertex(Point3F(0.3f, -0.5f, 0.8f));
        ConvexFeatureSet feature;
        convex.collectFeatures(Matrix44F(), Point3F(-0.2f, 0.9f, 0.1f), &feature);
        ConcretePolyList list;
        convex.emitPolygons(&list);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start(); // material lists and light maps go through the engine's readers
    ScratchBlock::create();
    std::vector<U8> bytes(data, data + size);
    MemStream stream(static_cast<U32>(bytes.size()), bytes.data(), true, false);
    std::unique_ptr<InteriorResource> file(
        static_cast<InteriorResource*>(constructInteriorDIF(stream)));
    if (!file) {
        return 0;
    }
    for (U32 i = 0; i < file->getNumDetailLevels(); ++i) {
        Interior& interior = *file->getDetailLevel(i);
        queryPoints(interior);
        queryBoxes(interior);
        queryConvexes(interior);
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("building.dif",
              InteriorFiles::buildInteriorFile(InteriorFiles::buildingResource()).bytes);
    InteriorFiles::ResourceDescription empty;
    empty.detailLevels.push_back(InteriorFiles::emptyInterior());
    seeds.add("empty-level.dif", InteriorFiles::buildInteriorFile(empty).bytes);
    for (U32 rooms : {1u, 4u}) {
        TestBuildings::RowOptions options;
        options.rooms = rooms;
        options.openingsPerPortal = rooms == 1 ? 1 : 2;
        InteriorFiles::ResourceDescription row;
        row.detailLevels = {TestBuildings::roomRow(options)};
        row.vehicleFlag = 1;
        seeds.add(rooms == 1 ? "row-1.dif" : "row-4.dif",
                  InteriorFiles::buildInteriorFile(row).bytes);
    }
}
