// Fuzz target: shapes from ".dts" files animated through an instance: a thread per sequence
// (at most eight, with every mix of the layering flags), advanced forward, backward, by
// whole wraps and by huge steps, blended to the next sequence, every detail brought up to
// date, ground motion collected, aims, a callback and node control flags applied, and
// details chosen by size and by error. Seeds: the tests'
// two-bone skeleton, with and without a second subshape and collision detail.
#include "core/memStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "content/shapeFiles.h"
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
    TSShapeInstance::smBodyMod = true;
    TSShapeInstance instance(&shape);
    const U32 sequenceCount = shape.sequences.size();
    for (U32 i = 0; i < sequenceCount && i < MaxThreads; ++i) {
        TSAnimThread* thread = instance.newAnimThread();
        instance.assignThreadSequence(thread, S32(i), 0.5f);
        // Every mix of the avatar layering flags over the threads.
        instance.setThreadWeightedBlend(thread, (i & 1) != 0);
        instance.setThreadLayerFlags(thread, (i & 2) != 0, (i & 4) != 0);
    }
    instance.boneBlendWeight = 0.5f;
    instance.layerCrossFade = 0.25f;
    instance.nodeCallback = [](TSShapeInstance*, Matrix44F& transform, S32, void*) {
        transform.m[3] += 1.0f;
    };
    const S32 nodeCount = S32(shape.nodes.size());
    if (nodeCount > 0) {
        instance.aimNodes.set(0);
        instance.aimLocalNodes.set(0);
        instance.nodeExtras[0].targetPoint.set(1.0f, 2.0f, 3.0f);
        instance.setNodeControlFlags(nodeCount - 1, TSShapeInstance::MaskNodePosY);
        instance.setNodeControlFlags(nodeCount / 2, TSShapeInstance::MaskNodeCallback);
        instance.setNodeControlFlags(nodeCount / 3, TSShapeInstance::MaskNodeHandsOff);
        instance.setNodeBodyScale(0, Point3F(1.0f, 2.0f, 1.0f));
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
    ShapeFiles::ShapeDescription skeleton = ShapeFiles::skeletonShape();
    seeds.add("skeleton.dts", ShapeFiles::buildShapeFile(skeleton));
    skeleton.subShapes.push_back({3, 2, 0, 0, 0, 0});
    skeleton.details.push_back(
        ShapeFiles::detail(ShapeFiles::addName(skeleton, "Collision-1"), 1, 0, -1.0f));
    seeds.add("skeleton-collision.dts", ShapeFiles::buildShapeFile(skeleton));
}
