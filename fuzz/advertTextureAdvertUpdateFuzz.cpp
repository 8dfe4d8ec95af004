// Fuzz target: bytes as the ghost update of an advert screen without a cell of its own (the
// base screen class): the quad's part, then the flag of a cell's part, which such a screen
// cannot read. Seeds: updates with the quad's transform and picture.
#include "fuzzSeeds.h"
#include "game/net/adverts/advertTextureAdvert.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    AdvertTextureAdvert ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    AdvertTextureAdvert screen;
    Matrix44F place;
    place.setColumn(3, Point3F(4, 5, 6));
    screen.setTransform(place);
    seeds.add("placed.bin", packedUpdate(screen, QuadRenderer::TransformMask));
    seeds.add("whole.bin", packedUpdate(screen, ~0u));
}
