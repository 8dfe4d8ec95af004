// Fuzz target: bytes as the mission lighting filter's datablock stream (first byte even) or
// as its ghost update read into a fresh filter ghost bound to a filter datablock (id 3;
// first byte odd). Seeds: a datablock with the cinematic filter on and the update of a
// moved filter.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/kvMissionLightingFilter.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

kvMissionLightingFilterData* filterData() {
    return ghostDataBlock<kvMissionLightingFilterData>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    if (data[0] & 1) {
        readFreshGhostUpdate<kvMissionLightingFilter>(filterData, data + 1, size - 1);
    } else {
        std::vector<U8> bytes(data + 1, data + size);
        BitStream stream(bytes.data(), U32(bytes.size()));
        kvMissionLightingFilterData block;
        block.unpackFromStream(&stream);
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    kvMissionLightingFilterData block;
    block.settings.cinematicFilter = true;
    block.settings.lightingIntensity = 0.8f;
    block.settings.cinematicFilterReferenceColor = ColorF(0.2f, 0.4f, 1.0f, 1.0f);
    U8 buffer[BitStream::PacketSizeBytes] = {};
    BitStream stream(buffer, sizeof(buffer));
    block.packToStream(&stream);
    seeds.add("datablock.bin",
              std::string(1, '\0') + std::string(reinterpret_cast<const char*>(buffer),
                                                 (stream.getBitPosition() + 7) / 8));
    kvMissionLightingFilter placed;
    Matrix44F transform(true);
    transform.setColumn(3, Point3F(1, 2, 3));
    placed.setTransform(transform);
    seeds.add("update.bin", std::string(1, '\1') + packedUpdate(placed, 0xffffffffu));
}
