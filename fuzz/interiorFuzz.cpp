// Fuzz target: ".dif" interior files through the interior resource's create function.
#include "core/memStream.h"
#include "interior/interiorRes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<U8> bytes(data, data + size);
    MemStream stream(static_cast<U32>(bytes.size()), bytes.data(), true, false);
    ResourceInstance* interior = constructInteriorDIF(stream);
    delete interior;
    return 0;
}
