// Fuzz target: bytes as the ghost update of an occluder and of a zone box, read into a fresh
// ghost of each: GameBase's part, then the placement block. Seeds: updates written by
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    AntiPortal occluder;
    occluder.setNetFlags(NetObject::IsGhost);
    readUpdate(occluder, data, size);
    ZoneBox box;
    box.setNetFlags(NetObject::IsGhost);
    readUpdate(box, data, size);
    return 0;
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
