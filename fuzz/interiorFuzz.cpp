// Fuzz target: ".dif" interior files through the interior resource's create function. Seeds:
// files written by the interior tests' writer: the two-room building with every record kind,
// and a file of one empty detail level.
#include "core/memStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "interior/interiorRes.h"
#include "support/interiorFileBuilder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start(); // material lists and light maps go through the engine's readers
    std::vector<U8> bytes(data, data + size);
    MemStream stream(static_cast<U32>(bytes.size()), bytes.data(), true, false);
    ResourceInstance* interior = constructInteriorDIF(stream);
    delete interior;
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("building.dif",
              TestInteriors::buildInteriorFile(TestInteriors::buildingResource()).bytes);
    TestInteriors::ResourceDescription empty;
    empty.detailLevels.push_back(TestInteriors::emptyInterior());
    seeds.add("empty-level.dif", TestInteriors::buildInteriorFile(empty).bytes);
}
