// Fuzz target: the four sound datablocks read from a received datablock transfer.
#include "audio/audioDescription.h"
#include "audio/audioEnvironment.h"
#include "audio/audioProfile.h"
#include "audio/audioSampleEnvironment.h"
#include "console/consoleBaseType.h"
#include "console/consoleObject.h"
#include "console/namespace.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/stringTable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void startObjectModelOnce() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    StringTable::createGlobal();
    Namespace::initGlobal();
    Con::attachFunctionRecords();
    ConsoleBaseType::buildTypeTable();
    AbstractClassRep::initAllClasses();
    Sim::createStandardGroups();
}

template <class T> void unpack(std::vector<U8>& bytes) {
    BitStream stream(bytes.data(), static_cast<U32>(bytes.size()));
    T block;
    block.unpackFromStream(&stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    startObjectModelOnce();
    std::vector<U8> bytes(data, data + size);
    unpack<AudioDescription>(bytes);
    unpack<AudioProfile>(bytes);
    unpack<AudioEnvironment>(bytes);
    unpack<AudioSampleEnvironment>(bytes);
    return 0;
}
