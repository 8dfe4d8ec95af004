// Fuzz target: bytes as a transform modifier datablock read from a received datablock
// transfer, then preloaded (the path-conform block looks up the path ids it read). The
// first byte picks the class, the rest is its stream. Seeds: every class's defaults as
// packToStream writes them.
#include "dataBlockStreams.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "spk/spkXM_Base.h"

#include "console/consoleObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

const char* const ClassNames[] = {
    "spkXM_BaseData",          "spkXM_WeightedBaseData",  "spkXM_AimData",
    "spkXM_BoxConformData",    "spkXM_FreezeData",        "spkXM_GroundConformData",
    "spkXM_HeightSamplerData", "spkXM_MountedImageNodeData", "spkXM_LocalOffsetData",
    "spkXM_WorldOffsetData",   "spkXM_ScaleBiasedHeightOffsetData", "spkXM_OscillateData",
    "spkXM_PathConformData",   "spkXM_RandomRotData",     "spkXM_ScaleData",
    "spkXM_ShockwaveData",     "spkXM_SpectrumSamplerData", "spkXM_SpinData",
};
constexpr size_t ClassCount = sizeof(ClassNames) / sizeof(ClassNames[0]);

std::unique_ptr<spkXM_BaseData> blockOf(size_t index) {
    return std::unique_ptr<spkXM_BaseData>(dynamic_cast<spkXM_BaseData*>(
        AbstractClassRep::createByName(ClassNames[index % ClassCount])));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    if (size == 0) {
        return 0;
    }
    std::unique_ptr<spkXM_BaseData> block = blockOf(data[0]);
    readDataBlock(*block, data + 1, size - 1);
    char error[256] = "";
    block->preloadResources(false, error, sizeof(error));
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    for (size_t i = 0; i < ClassCount; ++i) {
        std::unique_ptr<spkXM_BaseData> block = blockOf(i);
        seeds.add(std::string(ClassNames[i]) + ".bin",
                  std::string(1, char(i)) + packedDataBlock(*block));
    }
}
