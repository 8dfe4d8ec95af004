// Fuzz target: ".dts" shape files through the shape resource's create function. Seeds:
// shapes written by the shape tests' writer: the test cube, with and without materials.
#include "core/memStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "support/shapeFileBuilder.h"
#include "ts/tsShape.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start(); // the reader reads script preferences
    std::vector<U8> bytes(data, data + size);
    MemStream stream(static_cast<U32>(bytes.size()), bytes.data(), true, false);
    ResourceInstance* shape = constructTSShape(stream);
    delete shape;
    return 0;
}

FUZZ_SEEDS(seeds) {
    TestShapes::ShapeDescription cube = TestShapes::cubeShape();
    seeds.add("cube.dts", TestShapes::buildShapeFile(cube));
    cube.materials.push_back({"skin.png", 0x4, -1, -1, -1, 1.0f, 1.0f});
    cube.materials.push_back({"glow.ifl", 0x08000000});
    seeds.add("cube-materials.dts", TestShapes::buildShapeFile(cube));
}
