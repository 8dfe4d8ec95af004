// Fuzz target: bytes as a spectrum effect's ghost update (transform, picture names, sizes,
// pen colour, bands) read into a fresh ghost, which rebuilds its canvas and band table.
// Seeds: updates written by fxSpectrumAnalyzer::packUpdate with and without the fields.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/fx/fxSpectrumAnalyzer.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    fxSpectrumAnalyzer ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    fxSpectrumAnalyzer spectrum;
    spectrum.canvasSize = Point2I(32, 16);
    spectrum.bands = 5;
    seeds.add("fields.bin", packedUpdate(spectrum, fxSpectrumAnalyzer::FieldsMask));
    seeds.add("later.bin", packedUpdate(spectrum, 0));
}
