// Fuzz target: bytes as a picture frame's ghost update, read into a fresh ghost: the static
// shape's part, then the address and the target surface under their flag. Seeds: updates
// written by ImageFrameBase::packUpdate.
#include "core/bitStream.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "game/imageFrameBase.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    ImageFrameBase ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    ImageFrameBase plain;
    seeds.add("plain.bin", packedUpdate(plain, 0));

    ImageFrameBase frame;
    frame.setImageTag(internString("http://pictures/portrait.png", true), true);
    frame.setReplacementTarget(internString("base0"));
    seeds.add("image.bin", packedUpdate(frame, ImageFrameBase::ImageMask));
    seeds.add("full.bin", packedUpdate(frame, ~0u));
}
