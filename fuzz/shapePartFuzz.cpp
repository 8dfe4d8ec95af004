// Fuzz target: shapes from ".dts" files broken into parts: every subshape split without
// probabilities and with shatter and break probabilities over several levels, each part's
// bounds computed and its polygon counts asked for every detail and one beyond. Seeds: the
// tests' two-bone skeleton and the cube with a decal lying on it.
#include "core/memStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "content/shapeFiles.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsShapePart.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

struct Probabilities {
    const F32* shatter;
    const F32* breakProbs;
    S32 depth;
};

void breakApart(TSShape& shape) {
    TSShapeInstance instance(&shape);
    const F32 low[] = {0.0f, 0.25f, 1.0f};
    const F32 high[] = {1.0f, 0.5f, 0.0f};
    const Probabilities ways[] = {{nullptr, nullptr, 0},
                                  {low, high, 3},
                                  {high, low, 2},
                                  {low, nullptr, 1},
                                  {nullptr, low, 2}};
    for (S32 subShape = -1; subShape <= S32(shape.subShapeFirstNode.size()); ++subShape) {
        for (const Probabilities& way : ways) {
            Vector<ShapePart*> parts;
            ShapePart::breakShape(&instance, subShape, parts, way.shatter, way.breakProbs,
                                  way.depth);
            for (ShapePart* part : parts) {
                for (S32 d = -1; d <= instance.detailCount(); ++d) {
                    part->polyCount(d);
                }
                part->computeBounds();
                delete part;
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start(); // the reader reads script preferences
    std::vector<U8> bytes(data, data + size);
    MemStream stream(static_cast<U32>(bytes.size()), bytes.data(), true, false);
    std::unique_ptr<ResourceInstance> loaded(constructTSShape(stream));
    if (TSShape* shape = static_cast<TSShape*>(loaded.get())) {
        breakApart(*shape);
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("skeleton.dts", ShapeFiles::buildShapeFile(ShapeFiles::skeletonShape()));
    ShapeFiles::ShapeDescription cube = ShapeFiles::cubeShape();
    TSShape::Decal decal;
    decal.nameIndex = ShapeFiles::addName(cube, "badge");
    decal.numMeshes = 0;
    decal.startMeshIndex = 0;
    decal.objectIndex = 0;
    decal.nextSibling = -1;
    cube.decals.push_back(decal);
    cube.decalStates.push_back(0);
    cube.subShapes[0].numDecals = 1;
    seeds.add("cube-decal.dts", ShapeFiles::buildShapeFile(cube));
}
