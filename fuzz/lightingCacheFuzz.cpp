// Fuzz target: lighting cache files through SceneLighting::PersistInfo::read, opened through
// the resource manager as the pass opens them. The first byte chooses the preferences the
// reader follows (bit 0: interior vertex lighting, so light maps are skipped; bit 1: light
// maps stored as bitmap dumps); the rest is the file.
// Seeds: files of a mission, an interior and a terrain chunk written by PersistInfo::write
// in both light-map forms.
#include "console/consoleVariables.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "lighting/sceneLighting.h"
#include "memoryWriter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using PersistInfo = SceneLighting::PersistInfo;

void choosePreferences(U8 flags) {
    Con::setVariableValue("$pref::Interior::VertexLighting", (flags & 1) ? "1" : "0");
    Con::setVariableValue("$pref::kvLightManager::kvLightingProfileQuality",
                          (flags & 2) ? "1" : "0");
    // The reader follows the vertex-lighting value the pass captured at its creation.
    SceneLighting capture;
}

std::string sampleFile(U8 flags) {
    choosePreferences(flags);
    PersistInfo info;
    auto mission = std::make_unique<PersistInfo::MissionChunk>();
    mission->crc = 17 ^ 0x5EED;
    info.chunks.push_back(std::move(mission));
    auto interior = std::make_unique<PersistInfo::InteriorChunk>();
    interior->crc = 0x1357;
    interior->mapsPerLevel.pushBack(1);
    interior->mapIndex.pushBack(0);
    auto map = std::make_unique<GBitmap>(4, 2, false, GBitmap::RGB);
    for (U32 i = 0; i < 4 * 2 * 3; ++i) {
        map->pixels[i] = U8(i * 29);
    }
    interior->maps.push_back(std::move(map));
    interior->hasAlarm = true;
    interior->colorsPerLevel.pushBack(2);
    for (U8 i = 0; i < 2; ++i) {
        interior->normalColors.pushBack(ColorI(i, 2, 3, 4));
        interior->alarmColors.pushBack(ColorI(i, 9, 9, 9));
    }
    info.chunks.push_back(std::move(interior));
    auto terrain = std::make_unique<PersistInfo::TerrainChunk>();
    terrain->crc = 0x2468;
    info.chunks.push_back(std::move(terrain));
    const std::string body = writtenToMemory([&](Stream& s) { return info.write(s); });
    return std::string(1, char(flags)) + body;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    if (size < 1) {
        return 0;
    }
    choosePreferences(data[0]);
    FuzzSandbox::writeFile("missions/input_0.ml", data + 1, size - 1);
    ResManager* manager = ResManager::get();
    if (Stream* stream = manager->openFile("missions/input_0.ml")) {
        PersistInfo info;
        info.read(*stream);
        manager->closeFile(stream);
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    seeds.add("png-maps.bin", sampleFile(0));
    seeds.add("raw-maps.bin", sampleFile(2));
    seeds.add("vertex-lit.bin", sampleFile(1));
}
