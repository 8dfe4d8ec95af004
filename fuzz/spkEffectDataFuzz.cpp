// Fuzz target: bytes as one of the effect datablocks (animation clip and lock, camera shake,
// damage, light, machine gun, model, mooring, script event, static shape, volume light,
// zodiac) read from a received datablock transfer, then the client's preload (the model's
// shape, the zodiac's texture). The first byte picks the class, the rest is its stream.
// Seeds: every class's defaults as packToStream writes them.
#include "dataBlockStreams.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "spk/spkActionData.h"

#include "console/consoleObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

const char* const ClassNames[] = {
    "spkAnimClipData",    "spkAnimLockData",    "spkCameraShakeData", "spkDamageData",
    "spkLightData",       "spkMachineGunData",  "spkModelData",       "spkMooringData",
    "spkScriptEventData", "spkStaticShapeData", "spkVolumeLightData", "spkZodiacData",
};
constexpr size_t ClassCount = sizeof(ClassNames) / sizeof(ClassNames[0]);

std::unique_ptr<SimDataBlock> blockOf(size_t index) {
    return std::unique_ptr<SimDataBlock>(dynamic_cast<SimDataBlock*>(
        AbstractClassRep::createByName(ClassNames[index % ClassCount])));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    if (size == 0) {
        return 0;
    }
    std::unique_ptr<SimDataBlock> block = blockOf(data[0]);
    readDataBlock(*block, data + 1, size - 1);
    char error[256] = "";
    block->preloadResources(false, error, sizeof(error));
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    for (size_t i = 0; i < ClassCount; ++i) {
        std::unique_ptr<SimDataBlock> block = blockOf(i);
        seeds.add(std::string(ClassNames[i]) + ".bin",
                  std::string(1, char(i)) + packedDataBlock(*block));
    }
}
