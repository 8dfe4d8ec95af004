// Fuzz target: bytes as a placed interior's ghost update, read twice: into a fresh ghost (the
// initial block: file, CRC, flags, placement, sounds, skus) and into a ghost already added
// from a building with nine triggerable lights (placement, alarm, light groups, sounds,
// texture swap, skus). Seeds: updates written by InteriorInstance::packUpdate.
#include "core/bitStream.h"
#include "core/resManager.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "interior/interiorInstance.h"
#include "interior/interiorRes.h"
#include "content/interiorFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

const char* const BuildingPath = "interiors/lit.dif";

// The server's copy of a building of nine triggerable ramps and one ambient loop.
InteriorInstance* litServer() {
    static InteriorInstance* server = nullptr;
    if (server) {
        return server;
    }
    ResManager::get()->setCreateFunction(".dif", constructInteriorDIF);
    InteriorFiles::InteriorDescription building = InteriorFiles::twoRoomBuilding();
    building.animatedLights.clear();
    building.nameBuffer.clear();
    for (U32 i = 0; i < 10; ++i) {
        Interior::AnimatedLight light;
        light.nameIndex = U32(building.nameBuffer.size());
        light.stateIndex = i < 9 ? 0 : 2;
        light.stateCount = i < 9 ? 2 : 1;
        light.flags = i < 9 ? 0 : 3;
        light.duration = 1000;
        building.animatedLights.push_back(light);
        building.nameBuffer += "light" + std::to_string(i);
        building.nameBuffer.push_back('\0');
    }
    InteriorFiles::ResourceDescription resource;
    resource.detailLevels = {building};
    const std::string bytes = InteriorFiles::buildInteriorFile(resource).bytes;
    FuzzSandbox::writeFile(BuildingPath, bytes.data(), bytes.size());
    server = new InteriorInstance;
    server->assignFieldByName("interiorFile", BuildingPath);
    if (!server->addToSim()) {
        delete server;
        server = nullptr;
    }
    return server;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    InteriorInstance fresh;
    fresh.setNetFlags(NetObject::IsGhost);
    readUpdate(fresh, data, size);

    InteriorInstance* server = litServer();
    if (!server) {
        return 0;
    }
    const std::string initial = packedUpdate(*server, ~0u);
    auto* ghost = new InteriorInstance;
    ghost->setNetFlags(NetObject::IsGhost);
    readUpdate(*ghost, reinterpret_cast<const uint8_t*>(initial.data()), initial.size());
    if (ghost->addToSim()) {
        readUpdate(*ghost, data, size);
        ghost->deleteSelf();
    } else {
        delete ghost;
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    InteriorInstance* server = litServer();
    if (!server) {
        return;
    }
    seeds.add("initial.bin", packedUpdate(*server, ~0u));
    server->activateLight("light8");
    server->activateLight("light3");
    Matrix44F moved;
    moved.setColumn(3, Point3F(1, 2, 3));
    server->setTransform(moved);
    seeds.add("lights.bin", packedUpdate(*server, 0x7F8u | InteriorInstance::TransformMask));
    seeds.add("sounds.bin",
              packedUpdate(*server, InteriorInstance::AudioMask | InteriorInstance::SkuMask));
}
