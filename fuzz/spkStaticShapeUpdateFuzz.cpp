// Fuzz target: bytes as an effect static shape's ghost update, read into a fresh ghost bound
// to a spkStaticShapeData (id 3): StaticShape's part, then the constraint-source record.
// Seeds: updates written by spkStaticShape::packUpdate.
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "spk/spkStaticShape.h"

#include "core/stringTable.h"

#include <cstddef>
#include <cstdint>

namespace {

spkStaticShapeData* dataBlock() {
    return ghostDataBlock<spkStaticShapeData>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<spkStaticShape>(dataBlock, data, size);
}

FUZZ_SEEDS(seeds) {
    spkStaticShape plain;
    plain.setDataBlock(dataBlock());
    seeds.add("initial.bin", packedUpdate(plain, ~0u));
    spkStaticShape source;
    source.setDataBlock(dataBlock());
    source.setConstraintSource(7, internString("pillar"));
    seeds.add("source.bin", packedUpdate(source, ~0u));
    seeds.add("later.bin", packedUpdate(source, ~0u & ~U32(GameBase::InitialUpdateMask)));
}
