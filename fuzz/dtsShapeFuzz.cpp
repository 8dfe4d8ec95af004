// Fuzz target: ".dts" shape files through the shape resource's create function.
#include "core/memStream.h"
#include "ts/tsShape.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<U8> bytes(data, data + size);
    MemStream stream(static_cast<U32>(bytes.size()), bytes.data(), true, false);
    ResourceInstance* shape = constructTSShape(stream);
    delete shape;
    return 0;
}
