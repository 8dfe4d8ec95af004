// Fuzz target: shapes from ".dts" files animated through an instance: a thread per sequence
// (at most eight), advanced forward, backward, by whole wraps and by huge steps, blended to
// the next sequence, every detail brought up to date, ground motion collected, aims and
// node control flags applied, and details chosen by size and by error. Seeds: the tests'
// two-bone skeleton, with and without a second subshape and collision detail.
#include "core/memStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "support/shapeFileBuilder.h"
#include "ts/tsAnimThread.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr U32 MaxThreads = 8;
const F32 Steps[] = {0.1f, -0.35f, 2.5f, -3.25f, 1e30f, 0.0f};

void bringEveryDetailUpToDate(TSShapeInstance& instance) {
    instance.markSubShapesDirty(TSShapeInstance::AllDirty);
    for (S32 d = -1; d <= instance.detailCount(); ++d) {
        instance.applyDetailState(d);
    }
}

void animate(TSShape& shape) {
    TSShapeInstance instance(&shape);
    const U32 sequenceCount = shape.sequences.size();
    for (U32 i = 0; i < sequenceCount && i < MaxThreads; ++i) {
        TSAnimThread* thread = instance.newAnimThread();
        instance.assignThreadSequence(thread, S32(i), 0.5f);
    }
    if (!shape.nodes.empty()) {
        instance.aimNodes.set(0);
        instance.nodeExtras[0].targetPoint.set(1.0f, 2.0f, 3.0f);
        instance.setNodeControlFlags(S32(shape.nodes.size()) - 1, TSShapeInstance::MaskNodePosY);
    }
    for (F32 step : Steps) {
        for (S32 t = 0; t < instance.threadCount(); ++t) {
            instance.threadAt(t)->advancePos(step);
        }
        bringEveryDetailUpToDate(instance);
        instance.computeGroundMotion();
    }
    for (S32 t = 0; t < instance.threadCount(); ++t) {
        const S32 next = S32((U32(t) + 1) % sequenceCount);
        instance.blendThreadToSequence(instance.threadAt(t), next, 0.25f, 0.5f, t % 2 == 0);
    }
    for (F32 seconds : {0.1f, -0.2f, 0.6f}) {
        instance.advanceThreads(seconds);
        bringEveryDetailUpToDate(instance);
    }
    instance.selectDetailBySize(50.0f);
    instance.selectDetailByError(0.5f);
    while (instance.threadCount() > 0) {
        instance.deleteAnimThread(instance.threadAt(0));
    }
    bringEveryDetailUpToDate(instance);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start(); // the reader reads script preferences
    std::vector<U8> bytes(data, data + size);
    MemStream stream(static_cast<U32>(bytes.size()), bytes.data(), true, false);
    std::unique_ptr<ResourceInstance> loaded(constructTSShape(stream));
    if (TSShape* shape = static_cast<TSShape*>(loaded.get())) {
        animate(*shape);
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    TestShapes::ShapeDescription skeleton = TestShapes::skeletonShape();
    seeds.add("skeleton.dts", TestShapes::buildShapeFile(skeleton));
    skeleton.subShapes.push_back({3, 2, 0, 0, 0, 0});
    skeleton.details.push_back(
        TestShapes::detail(TestShapes::addName(skeleton, "Collision-1"), 1, 0, -1.0f));
    seeds.add("skeleton-collision.dts", TestShapes::buildShapeFile(skeleton));
}
