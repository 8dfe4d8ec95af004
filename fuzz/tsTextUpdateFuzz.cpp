// Fuzz target: bytes as a text shape's ghost update, read into a fresh ghost: SceneObject's
// part, then the placement with the text state or the text state alone, and the layout.
// Seeds: updates written by TSText::packUpdate.
#include "core/bitStream.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "game/tsText.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    TSText ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    TSText sign;
    sign.setScale(Point3F(2.0f, 2.0f, 2.0f));
    seeds.add("placement.bin", packedUpdate(sign, TSText::PlacementMask));
    seeds.add("text.bin", packedUpdate(sign, TSText::TextMask));
    seeds.add("none.bin", packedUpdate(sign, 0));
}
