// Fuzz target: bytes as a static mission shape's ghost update, read into a fresh TSDynamic
// ghost: SceneObject's part, the raw transform, scale, shape name, advert flag, range, the
// lighting block, the on switch and the swatch index. Seeds: updates written by
// TSStatic::packUpdate.
#include "core/bitStream.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "game/tsStatic.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    TSDynamic ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    TSDynamic plain;
    seeds.add("plain.bin", packedUpdate(plain, 0));

    TSDynamic full;
    full.setScale(Point3F(2.0f, 0.5f, 3.0f));
    full.setAmOn(false);
    full.lightingProperties().useCustomAmbientLighting = true;
    seeds.add("full.bin", packedUpdate(full, ~0u));
    seeds.add("sku.bin", packedUpdate(full, TSStatic::SkuMask));
}
