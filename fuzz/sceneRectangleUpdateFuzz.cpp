// Fuzz target: bytes as the ghost update of an occluder and of a zone box, read into a fresh
// ghost of each, bound to its datablock (ids 3 and 4): GameBase's part, then the placement
// block. Seeds: updates written by
// AntiPortal::packUpdate and ZoneBox::packUpdate.
#include "core/bitStream.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "game/antiPortal.h"
#include "game/sceneRectangle.h"
#include "game/zoneBox.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

AntiPortalData* occluderData() {
    return ghostDataBlock<AntiPortalData>(
        [] { (new ZoneBoxData)->addToSimWithId(SimDataBlock::FirstId + 1); });
}

ZoneBoxData* zoneBoxData() {
    occluderData();
    return dynamic_cast<ZoneBoxData*>(Sim::lookupObjectById(SimDataBlock::FirstId + 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readFreshGhostUpdate<AntiPortal>(occluderData, data, size);
    return readFreshGhostUpdate<ZoneBox>(zoneBoxData, data, size);
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    AntiPortal occluder;
    occluder.setScale(Point3F(4.0f, 1.0f, 2.0f));
    seeds.add("occluder.bin", packedUpdate(occluder, SceneRectangle::PlacementMask));
    ZoneBox box;
    box.setScale(Point3F(10.0f, 10.0f, 10.0f));
    seeds.add("zoneBox.bin", packedUpdate(box, SceneRectangle::PlacementMask));
    seeds.add("none.bin", packedUpdate(box, 0));
}
