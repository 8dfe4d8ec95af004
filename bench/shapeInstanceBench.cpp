// Node animation speed: evaluateNodeTransforms of a 60-node skeleton played by 4 threads
// (cyclic sequences of 8 keyframes rotating and moving every node, one of them a blend
// sequence), one of the threads in a transition to a fifth sequence.
#include "core/memStream.h"
#include "content/shapeFiles.h"
#include "ts/tsAnimThread.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Measures how fast a skeleton's node transforms are worked out from several animation threads.
// The skeleton is built in memory as a shape file and goes through the shape loader, and an
// instance of the result is then animated. Four sequences play on the four threads, and the fifth
// is the target of a transition. Each pass moves the threads a little and evaluates all nodes
// again.
constexpr S32 NodeCount = 60;
constexpr S32 Keyframes = 8;
constexpr S32 SequenceCount = 5;

// A turn about the x axis: the quaternion holds the sine and cosine of half the angle. For 1
// radian that is about (0.479, 0, 0, 0.878) before it is packed into a ShortQuat.
ShortQuat turn(F32 radians) {
    ShortQuat q;
    q.fromQuat4F(Quat4F(std::sin(radians * 0.5f), 0.0f, 0.0f, std::cos(radians * 0.5f)));
    return q;
}

std::string skeletonFile() {
    using namespace ShapeFiles;
    ShapeDescription shape;
    for (S32 n = 0; n < NodeCount; ++n) {
        const S32 name = addName(shape, "bone" + std::to_string(n));
        // The parents form a binary tree with each parent ahead of its children. Node 59 hangs
        // below 29, 14, 6, 2 and the root 0.
        shape.nodes.push_back(node(name, n == 0 ? -1 : (n - 1) / 2));
        shape.defaultTrans.push_back(Point3F(0.0f, 0.0f, 0.5f));
    }
    shape.defaultRots.assign(NodeCount, ShortQuat());
    const S32 body = addName(shape, "body");
    // One object with a single triangle and one detail level are enough here, as only the nodes
    // are measured.
    shape.objects.push_back(object(body, 1, 0, 0));
    shape.objectStates.push_back({1.0f, 0, 0});
    shape.subShapes.push_back({0, 0, 0, NodeCount, 1, 0});
    shape.details.push_back(detail(addName(shape, "detail100"), 0, 0, 100.0f));
    shape.meshes.push_back(triangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, 0));
    shape.materials.push_back({"skin.png"});
    for (S32 s = 0; s < SequenceCount; ++s) {
        TSShape::Sequence sequence =
            ShapeFiles::sequence(addName(shape, "seq" + std::to_string(s)));
        // Only sequence 3 is a blend sequence; thread 3 plays it.
        sequence.flags = TSShape::SeqCyclic | (s == 3 ? TSShape::SeqBlend : 0u);
        sequence.numKeyframes = Keyframes;
        sequence.priority = s;
        sequence.rotationMatters.setFirst(NodeCount);
        sequence.translationMatters.setFirst(NodeCount);
        // The bases are taken before this sequence's keys are appended. Keys lie node by node, 60
        // * 8 = 480 for each sequence, so sequence 2 starts at 960 and its key 3 of node 5 is at
        // 960 + 5 * 8 + 3 = 1003.
        sequence.baseRotation = S32(shape.rots.size());
        sequence.baseTranslation = S32(shape.trans.size());
        for (S32 n = 0; n < NodeCount; ++n) {
            for (S32 k = 0; k < Keyframes; ++k) {
                shape.rots.push_back(turn(0.1f * F32(k + n + s)));
                shape.trans.push_back(Point3F(0.01f * F32(k), 0.0f, 0.5f));
            }
        }
        shape.sequences.push_back(sequence);
    }
    return buildShapeFile(shape);
}

void BM_EvaluateNodeTransforms60Nodes4ThreadsTransition(benchmark::State& state) {
    std::string file = skeletonFile();
    // The stream is given the string's own memory, so the string has to outlive the loading.
    MemStream stream(U32(file.size()), &file[0], true, false);
    std::unique_ptr<ResourceInstance> loaded(constructTSShape(stream));
    TSShape* shape = static_cast<TSShape*>(loaded.get());
    if (!shape) {
        state.SkipWithError("the skeleton was refused");
        return;
    }
    // Declared after the shape's owner, so the instance is destroyed before the shape it uses.
    TSShapeInstance instance(shape);
    for (S32 t = 0; t < 4; ++t) {
        TSAnimThread* thread = instance.newAnimThread();
        // Thread t plays sequence t from position 0.2 * t, so the threads start at 0, 0.2, 0.4 and
        // 0.6 and not on the same keyframe.
        instance.assignThreadSequence(thread, t, 0.2f * F32(t));
    }
    // The duration of 1e6 against steps of 1e-4 would take about 1e10 passes to run out, so thread
    // 0 stays in its transition throughout the measurement.
    instance.blendThreadToSequence(instance.threadAt(0), 4, 0.0f, 1e6f, true);
    instance.applyDetailState(0);
    for (auto _ : state) {
        instance.advanceThreads(1e-4f);
        instance.evaluateNodeTransforms(0);
        // Reading a result of the last node keeps the compiler from dropping the evaluation.
        benchmark::DoNotOptimize(instance.nodeTransforms[NodeCount - 1].m[3]);
    }
    state.SetItemsProcessed(state.iterations() * NodeCount);
}
BENCHMARK(BM_EvaluateNodeTransforms60Nodes4ThreadsTransition);

} // namespace
