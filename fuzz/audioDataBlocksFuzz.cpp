// Fuzz target: the four sound datablocks read from a received datablock transfer. Seeds:
// each class's blocks as its own packToStream writes them, defaults and changed fields.
#include "audio/audioDescription.h"
#include "audio/audioEnvironment.h"
#include "audio/audioProfile.h"
#include "audio/audioSampleEnvironment.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

template <class T> void unpack(std::vector<U8>& bytes) {
    BitStream stream(bytes.data(), static_cast<U32>(bytes.size()));
    T block;
    block.unpackFromStream(&stream);
}

// The block packed after the fields given as name and value pairs are set.
template <class T> std::string packed(std::initializer_list<std::pair<const char*, const char*>> fields) {
    T block;
    for (const auto& field : fields) {
        block.setFieldByName(internString(field.first), nullptr, field.second);
    }
    U8 buffer[BitStream::PacketSizeBytes] = {};
    BitStream stream(buffer, sizeof(buffer));
    block.packToStream(&stream);
    return std::string(reinterpret_cast<const char*>(buffer), stream.tell());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    std::vector<U8> bytes(data, data + size);
    unpack<AudioDescription>(bytes);
    unpack<AudioProfile>(bytes);
    unpack<AudioEnvironment>(bytes);
    unpack<AudioSampleEnvironment>(bytes);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    seeds.add("description.bin", packed<AudioDescription>({}));
    seeds.add("description-looping.bin",
              packed<AudioDescription>({{"volume", "0.5"}, {"isLooping", "1"},
                                        {"is3D", "1"}, {"loopCount", "3"}}));
    seeds.add("profile.bin", packed<AudioProfile>({}));
    seeds.add("environment.bin", packed<AudioEnvironment>({}));
    seeds.add("sample-environment.bin", packed<AudioSampleEnvironment>({}));
}
