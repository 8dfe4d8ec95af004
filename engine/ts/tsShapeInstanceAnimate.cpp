// TSShapeInstance: node transforms of a subshape from its threads: defaults, keyframes of
// the winning threads, transitions, blend threads, parents and aiming; the node control
// flags; and the capture of the pose a transition starts from.
//
// The evaluation works in scratch arrays shared by every instance (one evaluation at a time,
// main thread): local rotation, translation and scale per node with the thread that gave
// each. Node sets track which nodes are settled ("done") at each step.
#include "ts/tsShapeInstance.h"

#include "math/mathBackend.h"
#include "ts/tsAnimThread.h"

#include <cmath>

namespace {

// The kind decides which scale array of the scratch holds the valid entry, and which transition
// arrays a capture fills.
enum class ScaleKind { Uniform, Aligned, Arbitrary };

// Indexed by the node's index in the shape, not by its place in the subshape. A null thread entry
// means that no thread is credited with the value: a default, a partly masked translation or an
// aimed node.
struct NodeScratch {
    Vector<Quat4F> rotations;
    Vector<Point3F> translations;
    Vector<TSAnimThread*> rotationThreads;
    Vector<TSAnimThread*> translationThreads;
    Vector<F32> uniformScales;
    Vector<Point3F> alignedScales;
    Vector<ArbitraryScale> arbitraryScales;
    Vector<TSAnimThread*> scaleThreads;

    // Grown, never shrunk.
    void reserveNodes(U32 count) {
        // The size of rotations stands for all eight arrays, so an array added here must be
        // resized along with the others.
        if (rotations.size() >= count) {
            return;
        }
        rotations.setSize(count);
        translations.setSize(count);
        rotationThreads.setSize(count);
        translationThreads.setSize(count);
        uniformScales.setSize(count);
        alignedScales.setSize(count);
        arbitraryScales.setSize(count);
        scaleThreads.setSize(count);
    }
};

NodeScratch gScratch;

// Added once per evaluation, whatever time has passed, so an aim that starts at weight 0 needs
// about fifty evaluations to become full.
constexpr F32 AimWeightStep = 0.02f;

// Uniform wins when both bits are set, and no bit at all reads as Arbitrary. Callers that may meet
// flags without a scale kind therefore test for one first.
ScaleKind scaleKindOf(U32 flags) {
    if (flags & TSShape::SeqScaleUniform) {
        return ScaleKind::Uniform;
    }
    return (flags & TSShape::SeqScaleAligned) ? ScaleKind::Aligned : ScaleKind::Arbitrary;
}

// The end of a walk over a set's members below end.
U32 walkEnd(S32 end) {
    // A negative end gives 0, so the walk visits nothing; an end of 12 stays 12; anything from
    // MaxIndices up is cut to MaxIndices.
    return end < S32(TSIndexSet::MaxIndices) ? U32(end > 0 ? end : 0) : TSIndexSet::MaxIndices;
}

// Nodes past what a set can hold are settled from the start: only defaults reach them.
bool settled(const TSIndexSet& done, U32 node) {
    // The range test comes first so that the set is not asked about an index it cannot hold.
    return node >= TSIndexSet::MaxIndices || done.test(node);
}

// Without keyframes there is no key to index, so such a thread must neither unsettle nodes nor be
// sampled.
bool animates(const TSAnimThread* thread) {
    return thread->sequence()->numKeyframes > 0;
}

// Key k of the member with ordinal i in a sequence's keyframe block at base.
S32 keyIndex(const TSShape::Sequence& sequence, S32 base, U32 ordinal, S32 key) {
    // The keys of one member lie next to each other. With base 100, 10 keyframes, ordinal 2 and
    // key 3 the index is 100 + 2 * 10 + 3 = 123. The ordinal counts members of the matching set,
    // so it is not the node index.
    return base + S32(ordinal) * sequence.numKeyframes + key;
}

// keyPos is the position between the thread's two current keys; the ordinal must come from a walk
// over rotationMatters.
Quat4F keyedRotation(const TSShape& shape, const TSAnimThread& thread, U32 ordinal) {
    const TSShape::Sequence& sequence = *thread.sequence();
    const Quat4F a =
        shape.rots[keyIndex(sequence, sequence.baseRotation, ordinal, thread.keyNum1)].toQuat4F();
    const Quat4F b =
        shape.rots[keyIndex(sequence, sequence.baseRotation, ordinal, thread.keyNum2)].toQuat4F();
    Quat4F out;
    blendRotations(a, b, thread.keyPos, out);
    return out;
}

Point3F keyedTranslation(const TSShape& shape, const TSAnimThread& thread, U32 ordinal) {
    const TSShape::Sequence& sequence = *thread.sequence();
    const Point3F& a =
        shape.trans[keyIndex(sequence, sequence.baseTranslation, ordinal, thread.keyNum1)];
    const Point3F& b =
        shape.trans[keyIndex(sequence, sequence.baseTranslation, ordinal, thread.keyNum2)];
    Point3F out;
    blendPoints(a, b, thread.keyPos, out);
    return out;
}

// The keyed scale of the sequence's own kind into the scratch entry of node.
void keyedScale(const TSShape& shape, const TSAnimThread& thread, U32 ordinal, ScaleKind kind,
                U32 node) {
    // The ordinal picks the keys and node picks the scratch entry. Just the array of the given
    // kind is written; the node's entries in the other arrays keep their old contents.
    const TSShape::Sequence& sequence = *thread.sequence();
    const S32 a = keyIndex(sequence, sequence.baseScale, ordinal, thread.keyNum1);
    const S32 b = keyIndex(sequence, sequence.baseScale, ordinal, thread.keyNum2);
    const F32 t = thread.keyPos;
    switch (kind) {
    case ScaleKind::Uniform:
        // Linear: keys 1.0 and 2.0 at position 0.25 give 1.25.
        gScratch.uniformScales[node] =
            shape.uniformScales[a] + (shape.uniformScales[b] - shape.uniformScales[a]) * t;
        break;
    case ScaleKind::Aligned:
        blendPoints(shape.alignedScales[a], shape.alignedScales[b], t,
                    gScratch.alignedScales[node]);
        break;
    case ScaleKind::Arbitrary:
        blendRotations(shape.arbScaleRots[a].toQuat4F(), shape.arbScaleRots[b].toQuat4F(), t,
                       gScratch.arbitraryScales[node].rotation);
        blendPoints(shape.arbScaleFactors[a], shape.arbScaleFactors[b], t,
                    gScratch.arbitraryScales[node].factors);
        break;
    }
}

// Writes all three kinds, so the caller need not know which one the shape uses.
void setIdentityScale(U32 node) {
    gScratch.uniformScales[node] = 1.0f;
    gScratch.alignedScales[node].set(1.0f, 1.0f, 1.0f);
    gScratch.arbitraryScales[node].rotation.set(0.0f, 0.0f, 0.0f, 1.0f);
    gScratch.arbitraryScales[node].factors.set(1.0f, 1.0f, 1.0f);
}

void applyScratchScale(ScaleKind kind, U32 node, Matrix44F& m) {
    switch (kind) {
    case ScaleKind::Uniform:
        applyUniformScale(gScratch.uniformScales[node], m);
        break;
    case ScaleKind::Aligned:
        applyAlignedScale(gScratch.alignedScales[node], m);
        break;
    case ScaleKind::Arbitrary:
        applyArbitraryScale(gScratch.arbitraryScales[node], m);
        break;
    }
}

// The thread whose transition position eases node: its own winning thread when that is in
// a transition, else the first transition thread that touches the node; or none.
TSAnimThread* easingThread(TSAnimThread* winner, const Vector<TSAnimThread*>& transitionThreads,
                           U32 node, TSIndexSet TSAnimThread::*fromSet,
                           TSIndexSet TSShape::Sequence::*matters) {
    // Callers pass the from set and the matters set of one channel, so the same search serves
    // rotation, translation and scale. A null result means the animated value is left as it is.
    if (winner && winner->inTransition) {
        return winner;
    }
    for (TSAnimThread* thread : transitionThreads) {
        // The from set also catches a node that the thread's present sequence does not animate but
        // that still has to ease away from its captured value. With several matches the earliest
        // thread in the list decides.
        if ((thread->*fromSet).test(node) || (thread->sequence()->*matters).test(node)) {
            return thread;
        }
    }
    return nullptr;
}

// A vector of almost no length has no usable direction, and dividing by its length would blow up,
// so it is left unchanged.
void normalizeUnlessTiny(Point3F& v) {
    if (!v.isNearlyZero()) {
        v.normalize();
    }
}

} // namespace

// ---- Weights

F32 TSShapeInstance::crossFadeOf(S32 node) const {
    // The eye and camera nodes ignore the layer fade.
    if (node == specialNodes[EyeNode] || node == specialNodes[CameraNode]) {
        return 1.0f;
    }
    // Zero stands for "not set" and means full; to ask for no share at all the field must be
    // negative. So 0 gives 1, -0.5 gives 0 and 0.3 gives 0.3.
    return layerCrossFade == 0.0f ? 1.0f : (layerCrossFade < 0.0f ? 0.0f : layerCrossFade);
}

// The share of the weighted blend threads at a node. It starts from the bone blend weight, read
// with the same zero and negative rule as the cross fade, and a node in exactly one fade set
// replaces that with a ramp.
F32 TSShapeInstance::weightOf(S32 node) const {
    F32 weight = 1.0f;
    if (node != specialNodes[EyeNode] && node != specialNodes[CameraNode]) {
        weight = boneBlendWeight == 0.0f ? 1.0f : (boneBlendWeight < 0.0f ? 0.0f : boneBlendWeight);
    }
    const bool fadingIn = fadeInNodes.test(U32(node));
    const bool fadingOut = fadeOutNodes.test(U32(node));
    // The ramps run three times as fast as the cross fade. At 0.2 a node fading in gets 0.6 and
    // one fading out gets 0.4; from one third on they stay at 1 and 0 through the clamp below. A
    // node in both sets keeps the bone weight, and addBlendThreads splits it between the layers.
    if (fadingIn && !fadingOut) {
        weight = 3.0f * crossFadeOf(node);
    } else if (fadingOut && !fadingIn) {
        weight = 1.0f - 3.0f * crossFadeOf(node);
    }
    return weight < 0.0f ? 0.0f : (weight > 1.0f ? 1.0f : weight);
}

// ---- Evaluation

// The working state of one evaluation of a subshape's nodes, passed from step to step.
struct TSShapeInstance::NodeEvaluation {
    // The subshape index is used unchecked here, so the caller has to validate it. Members are
    // initialized in declaration order: end needs start and bound needs end, so those fields must
    // keep their order.
    NodeEvaluation(const TSShape& shapeData, S32 subShape)
        : data(shapeData), subShape(subShape), nodeCount(shapeData.nodes.size()),
          start(shapeData.subShapeFirstNode[U32(subShape)]),
          end(start + shapeData.subShapeNumNodes[U32(subShape)]), bound(walkEnd(end)),
          shapeScale(scaleKindOf(shapeData.flags)) {}

    const TSShape& data;
    const S32 subShape;
    const U32 nodeCount;
    const S32 start; // the subshape's nodes: start..end - 1
    const S32 end;
    const U32 bound; // end as a bound of set walks
    const ScaleKind shapeScale;
    // Relies on the thread list holding its blend threads last.
    U32 firstBlend = 0; // threads from here on are blend threads
    // Nodes whose rotation, translation or scale is settled.
    TSIndexSet rotationDone, translationDone, scaleDone;
    // Nodes that take their keys plainly (not weighted, not aimed).
    TSIndexSet released;
    // Nodes with at least one masked position axis: the union of the three axis masks.
    TSIndexSet maskedPosition;
};

// Steps hand their results on through the scratch arrays until buildLocalMatrices turns them into
// matrices; from there on nodeTransforms is changed in place. The scratch values stay behind
// afterwards, and captureTransitionValues reads them.
void TSShapeInstance::evaluateNodeTransforms(S32 subShape) {
    if (!shape || subShape < 0 || subShape >= S32(shape->subShapeFirstNode.size())) {
        return;
    }
    NodeEvaluation ev(*shape, subShape);

    // 1. Every node starts settled; the threads that animate one unsettle it.
    gScratch.reserveNodes(ev.nodeCount);
    ev.rotationDone.setFirst(ev.nodeCount);
    ev.translationDone.setFirst(ev.nodeCount);
    ev.scaleDone.setFirst(ev.nodeCount);
    ev.released.setFirst(ev.nodeCount);
    // Rebuilt by markWeightedNodes in each evaluation, for the whole shape and not just this
    // subshape.
    weightedBlendNodes.clearFirst(ev.nodeCount);

    // 2. Threads before the first blend thread animate; blend threads add on top.
    ev.firstBlend = threads.size();
    for (U32 i = 0; i < threads.size(); ++i) {
        const TSShape::Sequence& sequence = *threads[i]->sequence();
        if (sequence.flags & TSShape::SeqBlend) {
            ev.firstBlend = i;
            break;
        }
        // Its nodes stay settled and so receive defaults. Since applyThreadKeys skips the thread
        // as well, unsettling them here could leave them with stale scratch values.
        if (!animates(threads[i])) {
            continue;
        }
        ev.rotationDone.removeAll(sequence.rotationMatters);
        ev.translationDone.removeAll(sequence.translationMatters);
        ev.scaleDone.removeAll(sequence.scaleMatters);
    }

    // The order matters: weighted and aimed nodes must be known before keys are applied, easing
    // needs the winning threads, and the callback and blend threads work on finished local
    // matrices.
    settleDefaults(ev);
    settleScales(ev);
    markWeightedNodes(ev);
    growAimWeights(ev);
    applyThreadKeys(ev);
    easeTransitions(ev);
    buildLocalMatrices(ev);
    callNodeCallback(ev);
    addBlendThreads(ev);
    composeAndAim(ev);
}

// Defaults. Hands-off nodes keep what they have; callback nodes start from their
// defaults, so the callback never sees a value left by another instance.
void TSShapeInstance::settleDefaults(NodeEvaluation& ev) {
    // The done sets are bent for the loop below: putting a node in makes the loop write its
    // default, taking it out makes the loop pass it by. Afterwards they are set to what the key
    // pass needs.
    ev.maskedPosition = maskPosXNodes;
    ev.maskedPosition.insertAll(maskPosYNodes);
    ev.maskedPosition.insertAll(maskPosZNodes);
    ev.rotationDone.insertAll(callbackNodes);
    ev.rotationDone.removeAll(handsOffNodes);
    // A masked rotation is masked whole, so it stays settled and no thread can key it.
    ev.rotationDone.insertAll(maskRotationNodes);
    ev.translationDone.insertAll(ev.maskedPosition);
    ev.translationDone.insertAll(callbackNodes);
    ev.translationDone.removeAll(handsOffNodes);
    for (S32 n = ev.start; n < ev.end; ++n) {
        if (settled(ev.rotationDone, U32(n))) {
            gScratch.rotations[n] = ev.data.defaultRots[n].toQuat4F();
            // With no winning thread, easingThread falls back to searching the transition threads.
            gScratch.rotationThreads[n] = nullptr;
        }
        if (settled(ev.translationDone, U32(n))) {
            gScratch.translations[n] = ev.data.defaultTrans[n];
            gScratch.translationThreads[n] = nullptr;
        }
    }
    // Hands-off nodes were taken out to escape the defaults; now they go in so that no thread
    // writes them.
    ev.rotationDone.insertAll(handsOffNodes);
    // Partly masked translations are opened again because threads still supply the free axes. This
    // may also open hands-off and callback nodes, so those are settled after it.
    ev.translationDone.removeAll(ev.maskedPosition);
    ev.translationDone.insertAll(handsOffNodes);
    ev.translationDone.insertAll(callbackNodes);
}

// Identity scales.
void TSShapeInstance::settleScales(NodeEvaluation& ev) {
    // Without scale animation buildLocalMatrices does not read the scratch scales, so there is
    // nothing to prepare.
    if (!scaleAnimated) {
        return;
    }
    ev.scaleDone.insertAll(callbackNodes);
    // Hands-off nodes leave the set for the loop and return after it, as in settleDefaults.
    ev.scaleDone.removeAll(handsOffNodes);
    for (S32 n = ev.start; n < ev.end; ++n) {
        if (settled(ev.scaleDone, U32(n))) {
            setIdentityScale(U32(n));
            gScratch.scaleThreads[n] = nullptr;
        }
    }
    ev.scaleDone.insertAll(handsOffNodes);
}

// Nodes that weighted blend threads write.
void TSShapeInstance::markWeightedNodes(NodeEvaluation& ev) {
    // Must run before keys are applied, because keyThreadRotations and keyThreadTranslations
    // choose their blending by this set.
    for (U32 i = ev.firstBlend; i < threads.size(); ++i) {
        const TSAnimThread* thread = threads[i];
        if (thread->blendDisabled || !thread->weightedBlend) {
            continue;
        }
        const TSShape::Sequence& sequence = *thread->sequence();
        TSIndexSet members = sequence.rotationMatters;
        members.insertAll(sequence.translationMatters);
        members.insertAll(sequence.scaleMatters);
        for (U32 n = members.firstSet(); n < ev.bound; members.nextSet(n)) {
            // A node that the sequence merely scales is not marked. The eye and camera nodes are
            // passed over too, so their animated pose is not faded for a weighted blend.
            const bool moved =
                sequence.rotationMatters.test(n) || sequence.translationMatters.test(n);
            if (S32(n) < ev.start || blendDisabledNodes.test(n) || !moved ||
                S32(n) == specialNodes[EyeNode] || S32(n) == specialNodes[CameraNode]) {
                continue;
            }
            weightedBlendNodes.set(n);
            if (thread->layered) {
                (thread->fadingOutLayer ? fadeOutNodes : fadeInNodes).set(n);
            }
        }
        // An unlayered weighted thread drops the fade marks, also those made by layered threads
        // before it, so the nodes go back to the bone blend weight. Layered threads after it can
        // mark nodes again.
        if (!thread->layered) {
            fadeInNodes.clearAll();
            fadeOutNodes.clearAll();
        }
    }
}

// Aim weights grow toward full; released aims end.
void TSShapeInstance::growAimWeights(NodeEvaluation& ev) {
    for (S32 n = ev.start; n < ev.end; ++n) {
        if (!aimNodes.test(U32(n))) {
            continue;
        }
        TSShape::NodeExtra& extra = nodeExtras[U32(n)];
        // Leaving the released set sends the node down the aimed path of the key pass, unless a
        // weighted blend claims it.
        ev.released.clear(U32(n));
        // The release is seen before the weight grows, and the node takes plain keys in this same
        // evaluation. It needs a weight above zero, so an aim with a negative weight first has to
        // grow past zero.
        if (extra.weight > 0.0f && extra.release) {
            aimNodes.clear(U32(n));
            ev.released.set(U32(n));
            extra.weight = 0.0f;
            extra.release = false;
            extra.full = false;
            continue;
        }
        const F32 grown = extra.weight + AimWeightStep;
        extra.weight = grown;
        // The sum must pass 1 to count as full: 0.99 becomes 1.01, is cut to 1 and sets full.
        // Until then aimNode keeps blending with the animated matrix.
        if (grown > 1.0f) {
            extra.weight = 1.0f;
            extra.full = true;
        }
        // A weight may start below zero and climb through it. Its users take the absolute value,
        // so -0.6 weighs as much as 0.6.
        if (extra.weight < 0.0f) {
            extra.full = false;
        }
    }
}

// Keyframes of the animating threads, highest priority first: the first thread to reach
// a node settles it.
void TSShapeInstance::applyThreadKeys(NodeEvaluation& ev) {
    // Relies on threads being sorted by priority, since later threads skip the nodes that earlier
    // ones settled.
    for (U32 i = 0; i < ev.firstBlend; ++i) {
        TSAnimThread* thread = threads[i];
        if (!animates(thread)) {
            continue;
        }
        keyThreadRotations(ev, thread);
        keyThreadTranslations(ev, thread);
        if (scaleAnimated) {
            keyThreadScales(ev, thread);
        }
    }
}

// Rotations: plain keys, keys faded toward the default by the blend weight, or, for an
// aimed node, key 2 faded toward the default by the aim weight.
void TSShapeInstance::keyThreadRotations(NodeEvaluation& ev, TSAnimThread* thread) {
    const TSShape::Sequence& sequence = *thread->sequence();
    U32 ordinal = 0;
    // The ordinal advances in the loop header so that skipped nodes count as well. With members 2,
    // 5 and 9 and node 2 already settled, node 5 must still read key block 1; counting just the
    // written nodes would shift every later node to wrong keys.
    for (U32 n = sequence.rotationMatters.firstSet(); n < ev.bound;
         sequence.rotationMatters.nextSet(n), ++ordinal) {
        if (S32(n) < ev.start || ev.rotationDone.test(n)) {
            continue;
        }
        // A bone weight of zero means "not set", so by itself it does not take the node off plain
        // keys. The translation pass tests released without this step and sees what was cleared
        // here, as it runs second.
        if (weightedBlendNodes.test(n) && boneBlendWeight != 0.0f) {
            ev.released.clear(n);
        }
        const Quat4F defaultRotation = ev.data.defaultRots[n].toQuat4F();
        if (ev.released.test(n)) {
            gScratch.rotations[n] = keyedRotation(ev.data, *thread, ordinal);
            gScratch.rotationThreads[n] = thread;
        } else if (weightedBlendNodes.test(n)) {
            // The weight pulls the animation toward the default while addBlendThreads uses the
            // same weight to bring the blend thread in. At 0.25 the node moves a quarter of the
            // way to its default and gets a quarter of the blend.
            blendRotations(keyedRotation(ev.data, *thread, ordinal), defaultRotation,
                           weightOf(S32(n)), gScratch.rotations[n]);
            gScratch.rotationThreads[n] = thread;
        } else {
            // Just aimed nodes get here: the released set starts with all nodes, and it loses none
            // but aimed and weighted ones.
            const S32 key2 = keyIndex(sequence, sequence.baseRotation, ordinal, thread->keyNum2);
            blendRotations(ev.data.rots[key2].toQuat4F(), defaultRotation,
                           std::fabs(nodeExtras[n].weight), gScratch.rotations[n]);
            // No thread is credited, so easing looks for a transition thread instead of taking
            // this one as the winner.
            gScratch.rotationThreads[n] = nullptr;
        }
        ev.rotationDone.set(n);
    }
}

// Translations alike; a masked axis keeps its default.
void TSShapeInstance::keyThreadTranslations(NodeEvaluation& ev, TSAnimThread* thread) {
    const TSShape::Sequence& sequence = *thread->sequence();
    U32 ordinal = 0;
    for (U32 n = sequence.translationMatters.firstSet(); n < ev.bound;
         sequence.translationMatters.nextSet(n), ++ordinal) {
        if (S32(n) < ev.start || ev.translationDone.test(n)) {
            continue;
        }
        Point3F& translation = gScratch.translations[n];
        const Point3F& defaultTranslation = ev.data.defaultTrans[n];
        // Masks are tested first, so neither a blend weight nor an aim weight touches such a node.
        // With only X masked the result is the default x with the keyed y and z.
        if (ev.maskedPosition.test(n)) {
            const Point3F keyed = keyedTranslation(ev.data, *thread, ordinal);
            const TSIndexSet* axisMasks[3] = {&maskPosXNodes, &maskPosYNodes, &maskPosZNodes};
            for (U32 axis = 0; axis < 3; ++axis) {
                translation[axis] =
                    axisMasks[axis]->test(n) ? defaultTranslation[axis] : keyed[axis];
            }
            gScratch.translationThreads[n] = nullptr;
        } else if (ev.released.test(n)) {
            translation = keyedTranslation(ev.data, *thread, ordinal);
            gScratch.translationThreads[n] = thread;
        } else if (weightedBlendNodes.test(n)) {
            blendPoints(keyedTranslation(ev.data, *thread, ordinal), defaultTranslation,
                        weightOf(S32(n)), translation);
            gScratch.translationThreads[n] = thread;
        } else {
            // Reached by aimed nodes alone, as in the rotation pass.
            const S32 key2 = keyIndex(sequence, sequence.baseTranslation, ordinal, thread->keyNum2);
            blendPoints(ev.data.trans[key2], defaultTranslation, std::fabs(nodeExtras[n].weight),
                        translation);
            gScratch.translationThreads[n] = nullptr;
        }
        ev.translationDone.set(n);
    }
}

void TSShapeInstance::keyThreadScales(NodeEvaluation& ev, TSAnimThread* thread) {
    const TSShape::Sequence& sequence = *thread->sequence();
    // Keys of another scale kind than the shape's leave the identity scale.
    const bool sameKind = (sequence.flags & TSShape::SeqScaleKinds) != 0 &&
                          scaleKindOf(sequence.flags) == ev.shapeScale;
    U32 ordinal = 0;
    for (U32 n = sequence.scaleMatters.firstSet(); n < ev.bound;
         sequence.scaleMatters.nextSet(n), ++ordinal) {
        if (S32(n) < ev.start || ev.scaleDone.test(n)) {
            continue;
        }
        if (sameKind) {
            keyedScale(ev.data, *thread, ordinal, ev.shapeScale, n);
            gScratch.scaleThreads[n] = thread;
        }
        // The node is settled even when the kinds differ, so a thread of lower priority cannot
        // supply its scale.
        ev.scaleDone.set(n);
    }
}

// Running transitions ease from the captured pose toward the animated one.
void TSShapeInstance::easeTransitions(NodeEvaluation& ev) {
    if (!transitionThreads.empty()) {
        for (S32 n = ev.start; n < ev.end; ++n) {
            const U32 node = U32(n);
            // Their scratch entries were not filled in this evaluation, so there is nothing
            // meaningful to ease.
            if (handsOffNodes.test(node)) {
                continue;
            }
            if (transitionRotationNodes.test(node)) {
                // Each channel looks up its own thread, so the rotation and translation of one
                // node may ease at different positions.
                const TSAnimThread* d = easingThread(gScratch.rotationThreads[n], transitionThreads,
                                                     node, &TSAnimThread::fromRotationNodes,
                                                     &TSShape::Sequence::rotationMatters);
                if (d) {
                    // The result replaces the animated rotation in the scratch, so a capture made
                    // during a running transition picks up the eased pose, not the target.
                    blendRotations(transitionRotations[node].toQuat4F(), gScratch.rotations[n],
                                   d->transitionPos, gScratch.rotations[n]);
                }
            }
            if (transitionTranslationNodes.test(node)) {
                const TSAnimThread* d = easingThread(
                    gScratch.translationThreads[n], transitionThreads, node,
                    &TSAnimThread::fromTranslationNodes, &TSShape::Sequence::translationMatters);
                if (d) {
                    blendPoints(transitionTranslations[node], gScratch.translations[n],
                                d->transitionPos, gScratch.translations[n]);
                }
            }
            if (!scaleAnimated || !transitionScaleNodes.test(node)) {
                continue;
            }
            const TSAnimThread* d =
                easingThread(gScratch.scaleThreads[n], transitionThreads, node,
                             &TSAnimThread::fromScaleNodes, &TSShape::Sequence::scaleMatters);
            if (!d) {
                continue;
            }
            const F32 t = d->transitionPos;
            switch (ev.shapeScale) {
            case ScaleKind::Uniform: {
                F32& scale = gScratch.uniformScales[n];
                // A captured scale of 2.0 and an animated one of 1.0 at position 0.25 give 1.75.
                scale = transitionUniformScales[node] + (scale - transitionUniformScales[node]) * t;
                break;
            }
            case ScaleKind::Aligned:
                // Aligned and arbitrary scales share transitionScaleFactors. The shape's flags fix
                // the kind, and captureTransitionValues chooses by those same flags.
                blendPoints(transitionScaleFactors[node], gScratch.alignedScales[n], t,
                            gScratch.alignedScales[n]);
                break;
            case ScaleKind::Arbitrary: {
                ArbitraryScale& scale = gScratch.arbitraryScales[n];
                blendRotations(transitionScaleRotations[node].toQuat4F(), scale.rotation, t,
                               scale.rotation);
                blendPoints(transitionScaleFactors[node], scale.factors, t, scale.factors);
                break;
            }
            }
        }
    }
}

// Local matrices.
void TSShapeInstance::buildLocalMatrices(NodeEvaluation& ev) {
    for (S32 n = ev.start; n < ev.end; ++n) {
        // The matrix already in nodeTransforms is kept. composeAndAim still treats it as local and
        // multiplies it by the parent's, so it has to be relative to the parent when the
        // evaluation starts.
        if (handsOffNodes.test(U32(n))) {
            continue;
        }
        Matrix44F& m = nodeTransforms[n];
        gScratch.rotations[n].toMatrix(m);
        // A copy, so that the body offset does not get into the scratch value that a transition
        // capture would store.
        Point3F translation = gScratch.translations[n];
        if (smBodyMod) {
            translation.addInPlace(bodyOffsets[n]);
        }
        m.setColumn(3, translation);
        if (smBodyMod) {
            MathBackend::matrixScale(m, bodyScales[n]);
        }
        if (scaleAnimated) {
            applyScratchScale(ev.shapeScale, U32(n), m);
        }
    }
}

// The owner's callback.
void TSShapeInstance::callNodeCallback(NodeEvaluation& ev) {
    if (nodeCallback) {
        // The walk covers the overlap of the callback set and the subshape.
        const U32 first =
            callbackNodes.firstSet() > U32(ev.start) ? callbackNodes.firstSet() : U32(ev.start);
        const U32 last =
            walkEnd(ev.end) < callbackNodes.endSet() ? walkEnd(ev.end) : callbackNodes.endSet();
        U32 n = first;
        // The start of the subshape need not be a callback node. With callbacks on nodes 3 and 12
        // and a subshape from 8, the walk begins at 8 and moves on to 12 before the first call.
        if (n < last && !callbackNodes.test(n)) {
            callbackNodes.nextSet(n);
        }
        for (; n < last; callbackNodes.nextSet(n)) {
            // The matrix is passed as it stands before blend threads and parents are applied, so
            // the callback sees and can change a local transform.
            nodeCallback(this, nodeTransforms[n], S32(n), nodeCallbackData);
        }
    }
}

// Blend threads add their keyed transforms relative to the pose.
void TSShapeInstance::addBlendThreads(NodeEvaluation& ev) {
    for (U32 i = ev.firstBlend; i < threads.size(); ++i) {
        const TSAnimThread* thread = threads[i];
        if (thread->blendDisabled || !animates(thread)) {
            continue;
        }
        const TSShape::Sequence& sequence = *thread->sequence();
        TSIndexSet members = sequence.rotationMatters;
        members.insertAll(sequence.translationMatters);
        members.insertAll(sequence.scaleMatters);
        // Each channel's keys are packed by its own set, so one counter cannot serve all three.
        // With rotations on nodes 2 and 5 and a translation on 5 alone, node 5 uses rotation
        // ordinal 1 but translation ordinal 0.
        U32 rotationOrdinal = 0, translationOrdinal = 0, scaleOrdinal = 0;
        for (U32 n = members.firstSet(); n < ev.bound; members.nextSet(n)) {
            const bool rotates = sequence.rotationMatters.test(n);
            const bool moves = sequence.translationMatters.test(n);
            const bool scales = sequence.scaleMatters.test(n);
            if (S32(n) >= ev.start && !blendDisabledNodes.test(n)) {
                Matrix44F relative;
                if (rotates) {
                    Quat4F q = keyedRotation(ev.data, *thread, rotationOrdinal);
                    const Quat4F identity(0.0f, 0.0f, 0.0f, 1.0f);
                    if (thread->weightedBlend) {
                        // Blending from the identity scales the turn itself: weight 0 adds nothing
                        // and weight 1 adds the full key.
                        blendRotations(identity, q, weightOf(S32(n)), q);
                    }
                    // A node in both fade sets gets no ramp from weightOf, so the two layers share
                    // it here. At a cross fade of 0.3 the incoming layer turns by 0.3 of its key
                    // and the outgoing one by 0.7.
                    if (thread->layered && fadeInNodes.test(n) && fadeOutNodes.test(n)) {
                        const F32 fade = crossFadeOf(S32(n));
                        blendRotations(identity, q, thread->fadingOutLayer ? 1.0f - fade : fade, q);
                    }
                    q.toMatrix(relative);
                }
                if (moves) {
                    Point3F t = keyedTranslation(ev.data, *thread, translationOrdinal);
                    if (thread->weightedBlend) {
                        t = t * weightOf(S32(n));
                    }
                    relative.setColumn(3, t);
                }
                // Without a kind bit scaleKindOf would answer Arbitrary and keys that the sequence
                // does not have would be read.
                if (scales && (sequence.flags & TSShape::SeqScaleKinds)) {
                    // The kind comes from the sequence and may differ from the shape's. The
                    // scratch entry is overwritten, so this must come after buildLocalMatrices has
                    // used the pose's scale.
                    const ScaleKind kind = scaleKindOf(sequence.flags);
                    keyedScale(ev.data, *thread, scaleOrdinal, kind, n);
                    applyScratchScale(kind, n, relative);
                }
                // Multiplying on the right applies the change in the node's own frame, on top of
                // the pose and of earlier blend threads.
                nodeTransforms[n].postMultiply(relative);
            }
            // Counted for skipped nodes too, otherwise the nodes after them would read the wrong
            // keys.
            rotationOrdinal += rotates ? 1 : 0;
            translationOrdinal += moves ? 1 : 0;
            scaleOrdinal += scales ? 1 : 0;
        }
    }
}

// Parents, then aiming.
void TSShapeInstance::composeAndAim(NodeEvaluation& ev) {
    Matrix44F pelvisFrame;
    // The order must list parents before their children, because a parent's matrix has to be
    // composed and aimed before a child multiplies by it. That is also how children follow an
    // aimed node.
    for (S32 n : mNodeOrder[U32(ev.subShape)]) {
        const S32 parent = ev.data.nodes[n].parentIndex;
        if (parent >= 0) {
            // The product goes to a temporary because nodeTransforms[n] is itself an input.
            Matrix44F composed;
            MathBackend::matrixMultiply(nodeTransforms[parent], nodeTransforms[n], composed);
            nodeTransforms[n] = composed;
        }
        // Aimed nodes that use the pelvis frame must come after the pelvis in the node order;
        // before that the frame is still as constructed.
        if (n == specialNodes[PelvisNode]) {
            pelvisFrame = nodeTransforms[n];
            // Only the orientation matters, since the frame is used to rotate aim points. It is
            // then turned about its Y axis by its own Y Euler angle.
            pelvisFrame.setColumn(3, Point3F());
            Point3F angles;
            pelvisFrame.toEulerAngles(angles);
            Quat4F turn;
            turn.setFromAngleAxis(AngleAxis4F(Point3F(0.0f, 1.0f, 0.0f), angles.y));
            Matrix44F turnMatrix;
            turn.toMatrix(turnMatrix);
            pelvisFrame.postMultiply(turnMatrix);
        }
        const bool weighted = weightedBlendNodes.test(U32(n));
        // At a bone weight of exactly 1 the aim's share of a weighted node would be 1 - 1 = 0, so
        // the call is skipped. The smoothed aim point and lastMatrix then stay as they were.
        if (aimNodes.test(U32(n)) && !(weighted && boneBlendWeight == 1.0f)) {
            aimNode(n, weighted, pelvisFrame);
        }
    }
}

void TSShapeInstance::aimNode(S32 node, bool weighted, const Matrix44F& pelvisFrame) {
    TSShape::NodeExtra& extra = nodeExtras[U32(node)];
    const F32 weight = std::fabs(extra.weight);
    // The point chases its target by the weight's share of the remaining distance in each
    // evaluation. From 0 toward 10 a weight of 0.1 reaches 1; at weight 1 it lands on the target.
    extra.aimPoint = extra.aimPoint + (extra.targetPoint - extra.aimPoint) * weight;
    Point3F point = extra.aimPoint;
    if (aimLocalNodes.test(U32(node))) {
        pelvisFrame.rotateVector(point);
    }
    Point3F from;
    // The position comes from the node's last aimed matrix, not from the pose of this evaluation,
    // which is why lastMatrix is stored at the end.
    extra.lastMatrix.getColumn(3, from);
    // The axes are exchanged on the way: the point's y is measured against the matrix's z, and its
    // negated z against the matrix's y. Point (1, 2, 3) seen from (0.5, 1, 1) gives (0.5, 1, -4).
    Point3F direction(point.x - from.x, point.y - from.z, -point.z - from.y);
    normalizeUnlessTiny(direction);
    Point3F side;
    mCrossProduct(direction, Point3F(0.0f, 0.0f, 1.0f), side);
    normalizeUnlessTiny(side);
    Point3F up;
    mCrossProduct(direction, side, up);
    normalizeUnlessTiny(up);

    const Matrix44F animated = nodeTransforms[U32(node)];
    Matrix44F aimed = animated;
    const Point3F rows[3] = {direction, side, up};
    for (U32 r = 0; r < 3; ++r) {
        // The three axes go into the rows of the rotation part; the translation column still comes
        // from the animated matrix.
        aimed(r, 0) = rows[r].x;
        aimed(r, 1) = rows[r].y;
        aimed(r, 2) = rows[r].z;
    }
    Matrix44F offset;
    extra.offsetRotation.toMatrix(offset);
    // On the right, so the offset acts in the aimed node's own frame.
    aimed.postMultiply(offset);
    // A full aim without a weighted blend is used as it is. Otherwise it is mixed with the
    // animated matrix: by the aim weight, or for a weighted node by what the blend leaves, so a
    // bone weight of 0.25 gives the aim 0.75.
    if (!extra.full || weighted) {
        const F32 f = weighted ? 1.0f - boneBlendWeight : weight;
        Quat4F from, to, blended;
        from.setFromMatrix(animated);
        to.setFromMatrix(aimed);
        blended.sphericalBlend(from, to, f);
        Point3F start, end;
        animated.getColumn(3, start);
        // Has to be read before aimed is rewritten from the blended rotation.
        aimed.getColumn(3, end);
        blended.toMatrix(aimed);
        aimed.setColumn(3, start + (end - start) * f);
    }
    nodeTransforms[U32(node)] = aimed;
    extra.lastMatrix = aimed;
}

// ---- Transition start pose

void TSShapeInstance::captureTransitionValues() {
    // The values come from the shared scratch, so this must follow an evaluation of this same
    // instance before another instance is evaluated. Reserving nodes secures the array sizes, not
    // their contents.
    if (transitionThreads.empty() || !shape) {
        return;
    }
    const U32 nodeCount = shape->nodes.size();
    gScratch.reserveNodes(nodeCount);
    const U32 end = walkEnd(S32(nodeCount));
    for (U32 n = transitionRotationNodes.firstSet(); n < end; transitionRotationNodes.nextSet(n)) {
        transitionRotations[n].fromQuat4F(gScratch.rotations[n]);
    }
    for (U32 n = transitionTranslationNodes.firstSet(); n < end;
         transitionTranslationNodes.nextSet(n)) {
        transitionTranslations[n] = gScratch.translations[n];
    }
    // The arrays filled must match the ones easeTransitions reads for the shape's kind.
    if (shape->flags & TSShape::ScaleKinds) {
        const ScaleKind kind = scaleKindOf(shape->flags);
        for (U32 n = transitionScaleNodes.firstSet(); n < end; transitionScaleNodes.nextSet(n)) {
            if (kind == ScaleKind::Uniform) {
                transitionUniformScales[n] = gScratch.uniformScales[n];
            } else if (kind == ScaleKind::Aligned) {
                transitionScaleFactors[n] = gScratch.alignedScales[n];
            } else {
                transitionScaleFactors[n] = gScratch.arbitraryScales[n].factors;
                transitionScaleRotations[n].fromQuat4F(gScratch.arbitraryScales[n].rotation);
            }
        }
    }
    for (TSAnimThread* thread : transitionThreads) {
        // The transition restarts from the captured pose with just the time it had left: at
        // position 0.25 of a duration of 2.0 it continues for 1.5. The duration must be computed
        // before the position is reset.
        thread->transitionDuration = (1.0f - thread->transitionPos) * thread->transitionDuration;
        thread->transitionPos = 0.0f;
    }
}

// ---- Node control flags

void TSShapeInstance::setNodeControlFlags(S32 node, U32 controlFlags) {
    if (!shape || node < 0 || node >= S32(shape->nodes.size()) ||
        U32(node) >= TSIndexSet::MaxIndices) {
        return;
    }
    // Hands-off beats callback, and both drop the mask bits and shut out blend threads, so what
    // the owner writes is not overlaid by animation.
    if (controlFlags & MaskNodeHandsOff) {
        controlFlags = MaskNodeHandsOff | MaskNodeBlend;
    } else if (controlFlags & MaskNodeCallback) {
        controlFlags = MaskNodeCallback | MaskNodeBlend;
    }
    // Compared after the bits are normalized. A bare hands-off request is stored with the blend
    // bit, so the raw value would not match on a repeated call and would mark everything dirty
    // again.
    if (controlFlags == nodeControlFlags(node)) {
        return;
    }
    markSubShapesDirty(AllDirty);
    const U32 n = U32(node);
    TSIndexSet* const maskSets[4] = {&maskRotationNodes, &maskPosXNodes, &maskPosYNodes,
                                     &maskPosZNodes};
    const U32 maskBits[4] = {MaskNodeRotation, MaskNodePosX, MaskNodePosY, MaskNodePosZ};
    for (U32 i = 0; i < 4; ++i) {
        if (!(controlFlags & (MaskNodeRotation | MaskNodePosition))) {
            maskSets[i]->clear(n);
        } else if (controlFlags & maskBits[i]) {
            maskSets[i]->set(n);
        }
    }
    const struct {
        TSIndexSet& set;
        U32 bit;
    } others[] = {{blendDisabledNodes, MaskNodeBlend},
                  {handsOffNodes, MaskNodeHandsOff},
                  {callbackNodes, MaskNodeCallback}};
    // These three sets follow the given bits exactly: a missing bit clears the node.
    for (const auto& other : others) {
        if (controlFlags & other.bit) {
            other.set.set(n);
        } else {
            other.set.clear(n);
        }
    }
}

// Rebuilds the bits from the sets, which are the only place the state is kept. A negative node has
// no flags.
U32 TSShapeInstance::nodeControlFlags(S32 node) const {
    if (node < 0) {
        return 0;
    }
    const U32 n = U32(node);
    return (maskRotationNodes.test(n) ? MaskNodeRotation : 0u) |
           (maskPosXNodes.test(n) ? MaskNodePosX : 0u) |
           (maskPosYNodes.test(n) ? MaskNodePosY : 0u) |
           (maskPosZNodes.test(n) ? MaskNodePosZ : 0u) |
           (blendDisabledNodes.test(n) ? MaskNodeBlend : 0u) |
           (handsOffNodes.test(n) ? MaskNodeHandsOff : 0u) |
           (callbackNodes.test(n) ? MaskNodeCallback : 0u);
}
