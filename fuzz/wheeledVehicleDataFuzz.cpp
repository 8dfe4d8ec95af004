// Fuzz target: bytes as the three wheeled-vehicle datablocks read one after another from a
// received transfer: a tire (its shape name and values), a spring and a wheeled vehicle.
// Seeds: the blocks as their packToStream writes them, defaults and with every reference.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/vehicles/wheeledVehicleData.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string packed(WheeledVehicleTire& tire, WheeledVehicleSpring& spring,
                   WheeledVehicleData& car) {
    U8 buffer[BitStream::PacketSizeBytes * 4] = {};
    BitStream stream(buffer, sizeof(buffer));
    tire.packToStream(&stream);
    spring.packToStream(&stream);
    car.packToStream(&stream);
    return std::string(reinterpret_cast<const char*>(buffer), (stream.getBitPosition() + 7) / 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes * 4) {
        return 0;
    }
    FuzzSandbox::start();
    U8 buffer[BitStream::PacketSizeBytes * 4];
    if (size > 0) {
        memcpy(buffer, data, size);
    }
    BitStream stream(buffer, U32(size));
    WheeledVehicleTire tire;
    WheeledVehicleSpring spring;
    WheeledVehicleData car;
    tire.unpackFromStream(&stream);
    spring.unpackFromStream(&stream);
    car.unpackFromStream(&stream);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    WheeledVehicleTire tire;
    WheeledVehicleSpring spring;
    WheeledVehicleData car;
    seeds.add("defaults.bin", packed(tire, spring, car));
    tire.shapeFile = "shapes/tire.dts";
    car.tireEmitterId = 10;
    for (U32 i = 0; i < WheeledVehicleData::SoundCount; ++i) {
        car.soundId[i] = 11 + i;
    }
    car.integration = 4;
    seeds.add("full.bin", packed(tire, spring, car));
}
