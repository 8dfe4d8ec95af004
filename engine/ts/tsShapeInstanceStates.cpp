// TSShapeInstance: the dirty-bit dispatcher that brings a detail up to date, the object
// states (visibility, mesh and material frames), decal and image-file-list frames, the
// trigger bits and the ground motion of the ground thread.
#include "ts/tsShapeInstance.h"

#include "math/mathBackend.h"
#include "ts/tsAnimThread.h"

#include <cmath>

namespace {

// Keeps per-subshape animation state current on demand. Changes set bits in subShapeDirty, and
// applyDetailState runs the evaluator behind each set bit before zeroing that subshape's word. The
// object and decal evaluators share one scheme: entries that no keyed thread controls take the
// shape's default state, then threads are walked in list order and the first to control an entry
// claims it. List order therefore decides the result and has to be settled before evaluation.
// Ground motion stands apart from the dirty bits: it composes the steps a thread has made since
// the last call, including whole loops.
enum class ObjectStateKind { Visibility, Frame, MaterialFrame };

// Visibility keys this far apart are on/off keys: they switch, never fade.
constexpr F32 VisibilitySwitch = 0.99f;

// MaterialFrame leaves the switch and uses the final return, so the function returns a set on
// every path.
const TSIndexSet& matters(const TSShape::Sequence& sequence, ObjectStateKind kind) {
    switch (kind) {
    case ObjectStateKind::Visibility:
        return sequence.visMatters;
    case ObjectStateKind::Frame:
        return sequence.frameMatters;
    case ObjectStateKind::MaterialFrame:
        break;
    }
    return sequence.matFrameMatters;
}

// Turns a signed end into an unsigned loop bound. A negative end becomes 0, since converted
// directly it would be a huge bound, and a large one stops at the capacity of the index set.
U32 tsShapeInstanceStatesWalkEnd(S32 end) {
    return end < S32(TSIndexSet::MaxIndices) ? U32(end > 0 ? end : 0) : TSIndexSet::MaxIndices;
}

// An index past the set's capacity counts as settled and so gets its default state. The range
// check comes first so that test is not asked about such an index.
bool tsShapeInstanceStatesSettled(const TSIndexSet& done, U32 index) {
    return index >= TSIndexSet::MaxIndices || done.test(index);
}

// A sequence with zero keyframes has no key to read, so it neither withholds defaults nor claims
// entries.
bool tsShapeInstanceStatesAnimates(const TSAnimThread* thread) {
    return thread->sequence()->numKeyframes > 0;
}

// Values that cannot be blended snap to the closer key. A keyPos of 0.49 takes keyNum1, and
// exactly 0.5 already takes keyNum2.
S32 nearerKey(const TSAnimThread& thread) {
    return thread.keyPos < 0.5f ? thread.keyNum1 : thread.keyNum2;
}

// The motion from startPos to endPos: F(end) x inverse(F(start)), F the thread's ground
// transform.
void groundStep(const TSAnimThread& thread, F32 startPos, F32 endPos, Matrix44F& out) {
    Matrix44F from, to;
    thread.groundTransformAt(startPos, from);
    thread.groundTransformAt(endPos, to);
    // The inverse is taken in place, so from holds inverse(F(start)) when it becomes the
    // right-hand factor below.
    MathBackend::matrixAffineInverse(from);
    MathBackend::matrixMultiply(to, from, out);
}

// Appends a later step to the accumulated motion, which goes on the left. The product is built in
// a temporary because motion is itself an operand.
void premultiply(const Matrix44F& left, Matrix44F& motion) {
    Matrix44F product;
    MathBackend::matrixMultiply(left, motion, product);
    motion = product;
}

// motion = cycle^count x motion, by repeated squaring; the rotation is kept orthonormal so
// a huge count cannot drift the scale away.
void applyWholeCycles(const TSAnimThread& thread, U32 count, F32 startPos, F32 endPos,
                      Matrix44F& motion) {
    if (count == 0) {
        return;
    }
    Matrix44F cycle;
    groundStep(thread, startPos, endPos, cycle);
    MathBackend::matrixNormalize(cycle);
    Matrix44F power; // identity
    // Each set bit of count multiplies in the matching power of cycle. For a count of 5 (binary
    // 101), power takes cycle, skips its square, then takes cycle^4, which makes five cycles.
    while (count > 0) {
        if (count & 1) {
            premultiply(cycle, power);
            MathBackend::matrixNormalize(power);
        }
        count >>= 1;
        // Once no bits are left a further square would go unused, so the last one is skipped.
        if (count > 0) {
            Matrix44F square;
            MathBackend::matrixMultiply(cycle, cycle, square);
            MathBackend::matrixNormalize(square);
            cycle = square;
        }
    }
    premultiply(power, motion);
}

} // namespace

// ---- Dirty bits

void TSShapeInstance::markSubShapesDirty(U32 bits) {
    for (U32& word : subShapeDirty) {
        word |= bits;
    }
}

void TSShapeInstance::clearSubShapeDirty(U32 bits) {
    for (U32& word : subShapeDirty) {
        word &= ~bits;
    }
}

// Evaluates whatever is dirty for the subshape the detail uses. A detail number past the end is
// clamped to the last detail; a negative one does nothing.
void TSShapeInstance::applyDetailState(S32 detail) {
    if (!shape || detail < 0 || shape->details.empty()) {
        return;
    }
    const U32 last = shape->details.size() - 1;
    const S32 subShape = shape->details[U32(detail) < last ? U32(detail) : last].subShapeNum;
    if (subShape < 0) {
        return; // billboards have no subshape to animate
    }
    // A copy of the word is tested throughout, so bits cleared by an evaluator along the way, as
    // evaluateIflFrames does, do not alter which steps run.
    const U32 dirty = subShapeDirty[U32(subShape)];
    // Sorting precedes the evaluators because they give an entry to the first thread in the list
    // that controls it.
    if (dirty & ThreadOrderDirty) {
        orderThreads(threads);
        orderThreads(transitionThreads);
    }
    if (dirty & TSShape::IflDirty) {
        evaluateIflFrames();
    }
    if (dirty & TSShape::TransformDirty) {
        evaluateNodeTransforms(subShape);
    }
    if (dirty & TSShape::VisDirty) {
        evaluateVisibility(subShape);
    }
    if (dirty & TSShape::FrameDirty) {
        evaluateFrames(subShape);
    }
    if (dirty & TSShape::MatFrameDirty) {
        evaluateMaterialFrames(subShape);
    }
    if (dirty & TSShape::DecalDirty) {
        evaluateDecalFrames(subShape);
    }
    subShapeDirty[U32(subShape)] = 0;
}

// Updates only node transforms. The other dirty bits stay set, so visibility, frames and decals
// are still evaluated by a later applyDetailState.
void TSShapeInstance::updateDirtyTransforms(bool markAll) {
    if (markAll) {
        markSubShapesDirty(TSShape::TransformDirty);
    }
    // Evaluation reads the threads in priority order; the order bit itself stays for the
    // next detail update.
    for (U32 word : subShapeDirty) {
        // The thread lists belong to the whole instance, so one sort serves all subshapes and the
        // search can stop.
        if (word & ThreadOrderDirty) {
            orderThreads(threads);
            orderThreads(transitionThreads);
            break;
        }
    }
    for (U32 s = 0; s < subShapeDirty.size(); ++s) {
        if (subShapeDirty[s] & TSShape::TransformDirty) {
            evaluateNodeTransforms(S32(s));
            subShapeDirty[s] &= ~U32(TSShape::TransformDirty);
        }
    }
}

// Walks details rather than subshapes. Where several details share a subshape, the first one
// evaluates it and clears its word, so the rest skip it. A subshape without TransformDirty is
// passed over, and its other bits remain pending.
void TSShapeInstance::updateAllDetails(bool markAll) {
    if (markAll) {
        markSubShapesDirty(AllDirty);
    }
    for (U32 d = 0; shape && d < shape->details.size(); ++d) {
        const S32 subShape = shape->details[d].subShapeNum;
        if (subShape >= 0 && (subShapeDirty[U32(subShape)] & TSShape::TransformDirty)) {
            applyDetailState(S32(d));
            subShapeDirty[U32(subShape)] = 0;
        }
    }
}

// ---- Object states

namespace {

// Visibility, frame or material frame of every object of a subshape: the first thread in
// list order that tsShapeInstanceStatesAnimates an object decides it, else the object's default
// state.
void evaluateObjectStates(TSShapeInstance& instance, S32 subShape, ObjectStateKind kind) {
    const TSShape& shape = *instance.shape;
    const U32 objectCount = shape.objects.size();
    const S32 first = shape.subShapeFirstObject[U32(subShape)];
    const S32 end = first + shape.subShapeNumObjects[U32(subShape)];
    TSIndexSet done;
    // The set starts with every object settled. Removing those a keyed thread controls leaves
    // exactly the objects that take the default state.
    done.setFirst(objectCount);
    for (const TSAnimThread* thread : instance.threads) {
        if (tsShapeInstanceStatesAnimates(thread)) {
            done.removeAll(matters(*thread->sequence(), kind));
        }
    }
    for (S32 o = first; o < end; ++o) {
        TSShapeInstance::MeshObjectInstance& object = instance.meshObjects[U32(o)];
        const TSShape::ObjectState& state = shape.objectStates[U32(o)];
        if (kind == ObjectStateKind::Visibility && object.forceHidden) {
            object.visibility = 0.0f;
        } else if (tsShapeInstanceStatesSettled(done, U32(o))) {
            // Only the field of the requested kind changes; the other two are assigned back to
            // themselves.
            object.visibility = kind == ObjectStateKind::Visibility ? state.vis : object.visibility;
            object.frame = kind == ObjectStateKind::Frame ? state.frameIndex : object.frame;
            object.materialFrame =
                kind == ObjectStateKind::MaterialFrame ? state.matFrameIndex : object.materialFrame;
        }
    }
    const U32 bound = tsShapeInstanceStatesWalkEnd(end);
    for (const TSAnimThread* thread : instance.threads) {
        if (!tsShapeInstanceStatesAnimates(thread)) {
            continue;
        }
        const TSShape::Sequence& sequence = *thread->sequence();
        const TSIndexSet& own = matters(sequence, kind);
        // Keys are stored for each object in the union of the three sets, so the ordinal has to
        // count union members. It advances even for objects skipped below; counting only this
        // kind's members would read another object's keys.
        TSIndexSet members = sequence.visMatters;
        members.insertAll(sequence.frameMatters);
        members.insertAll(sequence.matFrameMatters);
        U32 ordinal = 0;
        for (U32 o = members.firstSet(); o < bound; members.nextSet(o), ++ordinal) {
            if (done.test(o) || !own.test(o)) {
                continue;
            }
            // Each member owns numKeyframes consecutive states. With baseObjectState 40 and 5
            // keyframes, the member with ordinal 2 starts at 50 and its keys are 50 to 54.
            const S32 keys = sequence.baseObjectState + S32(ordinal) * sequence.numKeyframes;
            const TSShape::ObjectState& near = shape.objectStates[U32(keys + nearerKey(*thread))];
            TSShapeInstance::MeshObjectInstance& object = instance.meshObjects[o];
            if (kind == ObjectStateKind::Visibility) {
                const F32 a = shape.objectStates[U32(keys + thread->keyNum1)].vis;
                const F32 b = shape.objectStates[U32(keys + thread->keyNum2)].vis;
                const F32 t = thread->keyPos;
                // The squared difference makes the test independent of direction. Keys 1 and 0
                // give 1, so the nearer key is used; keys 1 and 0.5 give 0.25, so at keyPos 0.25
                // the blend is 0.875.
                object.visibility =
                    (a - b) * (a - b) > VisibilitySwitch ? near.vis : a * (1.0f - t) + b * t;
            } else if (kind == ObjectStateKind::Frame) {
                object.frame = near.frameIndex;
            } else {
                object.materialFrame = near.matFrameIndex;
            }
            // Claims the object, so threads later in the list cannot overwrite it.
            done.set(o);
        }
    }
}

} // namespace

void TSShapeInstance::evaluateVisibility(S32 subShape) {
    evaluateObjectStates(*this, subShape, ObjectStateKind::Visibility);
}

void TSShapeInstance::evaluateFrames(S32 subShape) {
    evaluateObjectStates(*this, subShape, ObjectStateKind::Frame);
}

void TSShapeInstance::evaluateMaterialFrames(S32 subShape) {
    evaluateObjectStates(*this, subShape, ObjectStateKind::MaterialFrame);
}

// Works like evaluateObjectStates, but decals have a single membership set, so the ordinal counts
// decalMatters directly. Frames are not blended; the nearer key's value is taken.
void TSShapeInstance::evaluateDecalFrames(S32 subShape) {
    const S32 first = shape->subShapeFirstDecal[U32(subShape)];
    const S32 end = first + shape->subShapeNumDecals[U32(subShape)];
    TSIndexSet done;
    done.setFirst(shape->decals.size());
    for (const TSAnimThread* thread : threads) {
        if (tsShapeInstanceStatesAnimates(thread)) {
            done.removeAll(thread->sequence()->decalMatters);
        }
    }
    for (S32 d = first; d < end; ++d) {
        if (tsShapeInstanceStatesSettled(done, U32(d))) {
            decalObjects[U32(d)].frame = shape->decalStates[U32(d)];
        }
    }
    const U32 bound = tsShapeInstanceStatesWalkEnd(end);
    for (const TSAnimThread* thread : threads) {
        if (!tsShapeInstanceStatesAnimates(thread)) {
            continue;
        }
        const TSShape::Sequence& sequence = *thread->sequence();
        U32 ordinal = 0;
        for (U32 d = sequence.decalMatters.firstSet(); d < bound;
             sequence.decalMatters.nextSet(d), ++ordinal) {
            if (done.test(d)) {
                continue;
            }
            const S32 key =
                sequence.baseDecalState + S32(ordinal) * sequence.numKeyframes + nearerKey(*thread);
            decalObjects[d].frame = shape->decalStates[U32(key)];
            done.set(d);
        }
    }
}

void TSShapeInstance::evaluateIflFrames() {
    for (U32 k = 0; k < iflStates.size(); ++k) {
        IflState& state = iflStates[k];
        // Frame 0 stands when no thread's sequence controls this slot. Otherwise the first such
        // thread in list order decides, and the breaks below end the search.
        state.frame = 0;
        for (const TSAnimThread* thread : threads) {
            const TSShape::Sequence& sequence = *thread->sequence();
            if (!sequence.iflMatters.test(k)) {
                continue;
            }
            const S32 frames = state.material->numFrames;
            if (frames <= 0) {
                break; // no frames (file missing): the slot shows its own texture
            }
            // The off times are running end times, so the last one is the cycle length. With off
            // times 0.1, 0.3 and 0.6, a duration of 2, pos 0.5 and toolBegin 0.4, t is 1.4; two
            // cycles come off, leaving 0.2, which falls in frame 1.
            const F32* offTimes = &shape->iflFrameOffTimes[U32(state.material->firstFrameOff)];
            F32 t = sequence.duration * thread->pos + sequence.toolBegin;
            const F32 cycle = offTimes[frames - 1];
            // A t equal to the cycle is not wrapped and shows the last frame. The test on cycle
            // also keeps the division away from zero.
            if (t > cycle && cycle > 0.0f) {
                t -= cycle * std::floor(t / cycle);
            }
            state.frame = frames - 1;
            for (S32 i = 0; i < frames - 1; ++i) {
                if (t <= offTimes[i]) {
                    state.frame = i;
                    break;
                }
            }
            break;
        }
    }
    // These frames belong to the instance, not to one subshape, so the bit is cleared in every
    // word and the other subshapes do not repeat the work.
    clearSubShapeDirty(TSShape::IflDirty);
}

// ---- Triggers

void TSShapeInstance::setTriggerStates(U32 bits, bool on) {
    triggerStates = on ? triggerStates | bits : triggerStates & ~bits;
}

// Triggers are numbered from 1: number 1 is bit 0 and 32 is the top bit. Other numbers return
// false before the shift, which would be undefined for them. With clear set, a trigger is reported
// once and then reset.
bool TSShapeInstance::checkTriggerBit(S32 number, bool clear) {
    if (number < 1 || number > 32) {
        return false;
    }
    const U32 bit = 1u << (number - 1);
    const bool set = (triggerStates & bit) != 0;
    if (clear) {
        triggerStates &= ~bit;
    }
    return set;
}

// ---- Ground motion

void TSShapeInstance::computeGroundMotion() {
    groundTransform.initIdentityOrZero(true);
    // The choice is kept between calls. It is made again once groundThread is null, which happens
    // when a thread's sequence is assigned or blended, or the chosen thread is deleted.
    if (!groundThread) {
        for (TSAnimThread* thread : threads) {
            if (!thread->inTransition && thread->sequence()->numGroundFrames > 0) {
                groundThread = thread;
                break;
            }
        }
    }
    if (!groundThread) {
        return;
    }
    TSAnimThread& thread = *groundThread;
    const F32 previous = thread.groundFromPos;
    const F32 current = thread.pos;
    const S32 wraps = thread.groundLoops;
    Matrix44F step;
    // Going from 0.8 to 0.3 with 2 wraps is composed of 0.8 to 1, one whole cycle, then 0 to 0.3.
    // The two end pieces account for one wrap, hence the minus one.
    if (wraps > 0) {
        groundStep(thread, previous, 1.0f, step);
        premultiply(step, groundTransform);
        applyWholeCycles(thread, U32(wraps) - 1, 0.0f, 1.0f, groundTransform);
        groundStep(thread, 0.0f, current, step);
        premultiply(step, groundTransform);
    } else if (wraps < 0) {
        // Backward play mirrors this: down to 0, whole cycles from 1 to 0, then from 1 down to the
        // current position. With wraps at -3 the count is 2.
        groundStep(thread, previous, 0.0f, step);
        premultiply(step, groundTransform);
        applyWholeCycles(thread, U32(-(S64(wraps) + 1)), 1.0f, 0.0f, groundTransform);
        groundStep(thread, 1.0f, current, step);
        premultiply(step, groundTransform);
    } else {
        groundStep(thread, previous, current, step);
        premultiply(step, groundTransform);
    }
    // The loops are consumed and the start moved up, so the next call measures only motion made
    // after this one.
    thread.groundLoops = 0;
    thread.groundFromPos = current;
}

void TSShapeInstance::groundTransformOf(const TSAnimThread* thread, F32 startPos, F32 endPos,
                                        Matrix44F& out) const {
    out.initIdentityOrZero(true);
    // A thread in transition yields the identity.
    if (!thread->inTransition) {
        groundStep(*thread, startPos, endPos, out);
    }
}
