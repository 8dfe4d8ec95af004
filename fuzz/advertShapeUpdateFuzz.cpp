// Fuzz target: bytes as an advert shape's ghost update (the static shape's part, then the
// advert flag with title, link, image address and the append flag), read into a fresh
// ghost bound to a static shape datablock (id 3), whose mask clean-up then calls back.
// Seeds: updates with and without the fields.
#include "fuzzSeeds.h"
#include "game/net/advertShape.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    StaticShapeData* block = ghostDataBlock<StaticShapeData>();
    AdvertShape ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ghost.setDataBlock(block);
    readUpdate(ghost, data, size);
    ghost.cleanDirtyUnpackMasks();
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    AdvertShape plain;
    seeds.add("plain.bin", packedUpdate(plain, AdvertShape::AdvertMask));
    AdvertShape filled;
    filled.setTitle("Summer sale");
    filled.setBasicURL("http://shop.test/");
    filled.setImageURL("http://shop.test/a.png");
    filled.setAppendInfo(true);
    seeds.add("filled.bin", packedUpdate(filled, AdvertShape::AdvertMask | StaticShape::PositionMask));
}
