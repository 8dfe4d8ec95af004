// Fuzz target: bytes as a trigger's ghost update (the GameBase part, the transform, the
// scale and the hull's points, planes and edges with their counts), read into a fresh
// trigger ghost bound to a trigger datablock (id 3). Seeds: updates of a trigger without
// a hull and of a placed, scaled cube.
#include "fuzzSeeds.h"
#include "game/trigger.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

namespace {

TriggerData* triggerData() {
    return ghostDataBlock<TriggerData>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<Trigger>(triggerData, data, size);
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    Trigger plain;
    seeds.add("plain.bin", packedUpdate(plain, 0));
    Trigger cube;
    cube.assignFieldByName("polyhedron", "0 0 0 1 0 0 0 -1 0 0 0 1");
    cube.applyHull(cube.hull());
    cube.setScale(Point3F(2, 3, 4));
    Matrix44F transform;
    transform.setColumn(3, Point3F(1, 2, 3));
    cube.setTransform(transform);
    seeds.add("cube.bin", packedUpdate(cube, Trigger::StateMask));
}
