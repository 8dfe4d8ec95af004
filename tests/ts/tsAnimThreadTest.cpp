// Tests of animation threads on instances of written shapes: keyframe choice, position
// advance and trigger firing, transitions, the winning thread per node, durations of 0
// and huge rates, and ground motion across wraps.
#include "ts/tsAnimThread.h"

#include "shapeInstanceTestFiles.h"
#include "support/capturedLog.h"

#include <cmath>

using namespace ShapeFiles;

namespace {

// Each test edits a shape description, loads it through the fixture's instanceOf and drives
// animation threads on the instance. Assigning or advancing a thread changes its position and
// keys, while node transforms are read after applyDetailState has worked out the pose. Sequence
// numbers are places in the description's list: the skeleton brings 0 and 1, and sequences added
// by the helpers here start at 2. The fixture owns the instances until tear-down, so the raw
// pointers stay good for the whole test.
enum SkeletonSequence : S32 { RunSequence = 0, WaveSequence = 1 };

// The skeleton with extra sequences that animate nothing, for keyframe choice.
ShapeDescription skeletonWithPlainSequences() {
    ShapeDescription shape = skeletonShape();
    // The order fixes the numbers the tests use: "cyclic10" is 2, "once10" 3, "single" 4, "empty"
    // 5, "cyclic1" 6 and "still" 7.
    const struct {
        const char* name;
        U32 flags;
        S32 keyframes;
        F32 duration;
    } extras[] = {
        {"cyclic10", TSShape::SeqCyclic, 10, 1.0f},
        {"once10", 0, 10, 1.0f},
        {"single", 0, 1, 1.0f},
        {"empty", 0, 0, 1.0f},
        {"cyclic1", TSShape::SeqCyclic, 1, 1.0f},
        {"still", TSShape::SeqCyclic, 2, 0.0f},
    };
    for (const auto& extra : extras) {
        TSShape::Sequence s = sequence(addName(shape, extra.name));
        s.flags = extra.flags;
        s.numKeyframes = extra.keyframes;
        s.duration = extra.duration;
        shape.sequences.push_back(s);
    }
    return shape;
}

// False as soon as one element is NaN or infinite.
bool isFinite(const Matrix44F& m) {
    for (F32 value : m.m) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Checks the two keys a position falls between and the fraction between them, including at the
// ends and with one key or none.
TEST_F(ShapeInstanceTest, KeyframesStayInsideTheirSequence) {
    TSShapeInstance* instance = instanceOf(skeletonWithPlainSequences());
    // instanceOf gives null when the loader refuses the shape; ASSERT ends the test before the
    // pointer is used.
    ASSERT_NE(instance, nullptr);
    TSAnimThread* thread = instance->newAnimThread();
    ASSERT_NE(thread, nullptr);
    struct Case {
        const char* name;
        S32 sequence;
        F32 start;
        F32 advance;
        F32 pos;
        S32 key1;
        S32 key2;
        F32 keyPos;
    };
    // A cyclic sequence of 10 keys has 10 intervals, the last leading back to key 0: 0.95 x 10 =
    // 9.5 gives keys 9 and 0, halfway. Played once, 10 keys have 9 intervals: 1.0 x 9 = 9 gives
    // key 9 twice, fraction 0. A position outside 0 to 1 is clamped there, so 0.5 + 2.0 ends at 1.
    const Case cases[] = {
        {"10 cyclic keys at 0.95", 2, 0.95f, 0.0f, 0.95f, 9, 0, 0.5f},
        {"cyclic at 1 is kept below its end", 2, 1.0f, 0.0f, 0.9999f, 9, 0, 0.999f},
        {"10 keys at 1", 3, 1.0f, 0.0f, 1.0f, 9, 9, 0.0f},
        {"advanced past the end", 3, 0.5f, 2.0f, 1.0f, 9, 9, 0.0f},
        {"advanced below the start", 3, 0.5f, -2.0f, 0.0f, 0, 1, 0.0f},
        {"one key", 4, 0.5f, 0.0f, 0.5f, 0, 0, 0.0f},
        {"one key advanced", 4, 0.0f, 0.25f, 0.25f, 0, 0, 0.0f},
        {"no keys", 5, 0.5f, 0.0f, 0.5f, 0, 0, 0.0f},
        {"one cyclic key", 6, 0.5f, 0.0f, 0.5f, 0, 0, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning sets the start position anew, so one thread serves all rows.
        instance->assignThreadSequence(thread, c.sequence, c.start);
        // Rows with no advance check what the assignment alone worked out.
        if (c.advance != 0.0f) {
            thread->advancePos(c.advance);
        }
        EXPECT_NEAR(thread->pos, c.pos, 1e-6f);
        EXPECT_EQ(thread->keyNum1, c.key1);
        EXPECT_EQ(thread->keyNum2, c.key2);
        // Looser than for the position, since multiplying by the number of intervals enlarges its
        // rounding error.
        EXPECT_NEAR(thread->keyPos, c.keyPos, 1e-3f);
    }
}

// Checks which triggers an advance crosses, in both directions and over wraps. Trigger n owns bit
// n - 1.
TEST_F(ShapeInstanceTest, TriggersFireByTheWrapsOfTheAdvance) {
    // Triggers of "run": 1 at 0.25 and 2 at 0.5 set their bits, 3 at 0.75 sets its bit
    // forwards and clears it backwards, 4 at 0.9 clears its bit.
    TSShapeInstance* instance = instanceOf(skeletonShape());
    ASSERT_NE(instance, nullptr);
    TSAnimThread* thread = instance->newAnimThread();
    struct Case {
        const char* name;
        U32 statesBefore;
        F32 start;
        F32 delta;
        F32 pos;
        S32 loops;
        U32 statesAfter;
    };
    // Forwards, a trigger at the start fires and one at the end does not; backwards, one at the
    // end fires. For one wrap forward, 0.625 + 0.75 = 1.375 ends at 0.375 after 1 loop: it passes
    // 0.75 (sets 0x4), 0.9 (clears 0x8) and 0.25 (sets 0x1), giving 0x5. The steps are multiples
    // of 1/8, which floats hold exactly, so landing on 0.5 or 0.75 is no matter of rounding.
    const Case cases[] = {
        {"forward, ending on a trigger", 0x0, 0.125f, 0.375f, 0.5f, 0, 0x1},
        {"forward, starting on a trigger", 0x0, 0.5f, 0.125f, 0.625f, 0, 0x2},
        {"one wrap forward", 0x0, 0.625f, 0.75f, 0.375f, 1, 0x5},
        {"two wraps forward fire each once", 0x0, 0.125f, 2.5f, 0.625f, 2, 0x7},
        {"one wrap backward", 0xF, 0.375f, -0.5f, 0.875f, -1, 0x7},
        {"backward over an inverted trigger", 0xF, 0.875f, -0.125f, 0.75f, 0, 0xB},
        {"two wraps backward", 0xF, 0.5f, -2.25f, 0.25f, -2, 0x3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        instance->assignThreadSequence(thread, RunSequence, c.start);
        // An advance changes only the bits of triggers it crosses, so the backward rows start from
        // 0xF to make cleared bits visible.
        instance->triggerStates = c.statesBefore;
        thread->advancePos(c.delta);
        EXPECT_NEAR(thread->pos, c.pos, 1e-6f);
        EXPECT_EQ(thread->loops, c.loops);
        EXPECT_EQ(instance->triggerStates, c.statesAfter);
    }
    instance->triggerStates = 0;
    instance->setTriggerStates(0x1, true);
    // Asking with true also clears the bit, so the second call finds it gone.
    EXPECT_TRUE(instance->checkTriggerBit(1, true));
    EXPECT_FALSE(instance->checkTriggerBit(1, true));
    // Triggers are numbered from 1 to 32; 0 and 33 lie outside and read as not set.
    EXPECT_FALSE(instance->checkTriggerBit(0, false));
    EXPECT_FALSE(instance->checkTriggerBit(33, false));
}

TEST_F(ShapeInstanceTest, TriggersWithoutAGroundTransformNeverFire) {
    ShapeDescription description = skeletonShape();
    // Replaces the flags with the cyclic one alone, which takes the ground transform mark away and
    // leaves the triggers in place.
    description.sequences[RunSequence].flags = TSShape::SeqCyclic;
    TSShapeInstance* instance = instanceOf(description);
    ASSERT_NE(instance, nullptr);
    // Must be listening before the thread is made, because that is when the warning is logged.
    CapturedLog log;
    TSAnimThread* thread = instance->newAnimThread();
    EXPECT_EQ(log.containing("Warning: animation sequence:\"run\" uses triggers, but does not "
                             "have a ground transform exported. Triggers will not fire.")
                  .size(),
              1u);
    // Passes every trigger at least twice; with a ground transform this would set bits, as the 2.5
    // row of the trigger test shows.
    thread->advancePos(2.5f);
    EXPECT_EQ(instance->triggerStates, 0u);
}

TEST_F(ShapeInstanceTest, AQuarterSecondBlendIsHalfwayAtHalfTime) {
    TSShapeInstance* instance = instanceOf(skeletonShape());
    ASSERT_NE(instance, nullptr);
    TSAnimThread* thread = instance->newAnimThread();
    // A new thread starts on sequence 0, "run", whose first key turns the spine by 90 degrees.
    instance->applyDetailState(0);
    EXPECT_NEAR(turnAboutZ(instance->nodeTransforms[1]), 90.0f, 0.01f);

    // Blends over 0.25 seconds into "wave" from position 0, so a step of 0.125 is half the blend.
    instance->blendThreadToSequence(thread, WaveSequence, 0.0f, 0.25f, true);
    EXPECT_TRUE(thread->isInTransition());
    instance->advanceThreads(0.125f);
    // During a blend getPos tells how far the blend has come, while pos stays the position in the
    // sequence.
    EXPECT_FLOAT_EQ(thread->getPos(), 0.5f);
    EXPECT_FLOAT_EQ(thread->pos, 0.125f); // the new sequence plays on during the blend
    instance->applyDetailState(0);
    // Halfway from 90 degrees in "run" to 0 in "wave".
    EXPECT_NEAR(turnAboutZ(instance->nodeTransforms[1]), 45.0f, 0.01f);

    // Brings the blend to its full 0.25 seconds, which ends it.
    instance->advanceThreads(0.125f);
    EXPECT_FALSE(thread->isInTransition());
    EXPECT_EQ(instance->threadSequenceIndex(thread), WaveSequence);
    instance->applyDetailState(0);
    EXPECT_NEAR(turnAboutZ(instance->nodeTransforms[1]), 0.0f, 0.01f);
}

TEST_F(ShapeInstanceTest, ATransitionDrivenBelowZeroReturnsToWhereItCameFrom) {
    TSShapeInstance* instance = instanceOf(skeletonShape());
    ASSERT_NE(instance, nullptr);
    TSAnimThread* thread = instance->newAnimThread();
    instance->setThreadPosition(thread, 0.375f);
    instance->blendThreadToSequence(thread, WaveSequence, 0.0f, 0.25f, true);
    // With a negative rate time runs backwards, and the blend, still at its start, falls below
    // zero on the first step.
    instance->setThreadRate(thread, -1.0f);
    instance->advanceThreadTime(0.1f, thread);
    EXPECT_FALSE(thread->isInTransition());
    EXPECT_EQ(instance->threadSequenceIndex(thread), RunSequence);
    // The instance keeps its own list of blending threads, which must let go of this one as well.
    EXPECT_TRUE(instance->transitionThreads.empty());
    // 0.375, where "run" stood when the blend began, less 0.1.
    EXPECT_NEAR(thread->pos, 0.275f, 1e-5f); // back, and moved backwards by the step
}

// Both threads animate the spine, node 1. Priority decides which one poses it, node by node, so
// the loser still moves nodes the winner leaves alone.
TEST_F(ShapeInstanceTest, TheHigherPriorityThreadWinsANode) {
    TSShapeInstance* instance = instanceOf(skeletonShape());
    ASSERT_NE(instance, nullptr);
    TSAnimThread* running = instance->newAnimThread();
    instance->setThreadPosition(running, 0.25f);
    TSAnimThread* waving = instance->newAnimThread(); // after, but of higher priority
    instance->assignThreadSequence(waving, WaveSequence, 0.0f);
    instance->applyDetailState(0);
    EXPECT_EQ(instance->threadAt(0), waving);
    EXPECT_NEAR(turnAboutZ(instance->nodeTransforms[1]), 0.0f, 0.01f);
    // The pelvis is animated only by the lower one: key 1 at 0.25, (1, 1, 2).
    EXPECT_NEAR(translationOf(instance->nodeTransforms[0]).x, 1.0f, 1e-5f);
    EXPECT_NEAR(translationOf(instance->nodeTransforms[2]).z, 4.5f, 1e-5f);
}

// Covers the inputs that could divide by zero or overflow: sequences and blends lasting no time,
// rates of 1e30, and a step that is not a number.
TEST_F(ShapeInstanceTest, ZeroDurationsAndHugeRatesMoveNothingToNaN) {
    TSShapeInstance* instance = instanceOf(skeletonWithPlainSequences());
    ASSERT_NE(instance, nullptr);
    TSAnimThread* thread = instance->newAnimThread();
    // The last of the added sequences, cyclic with a duration of 0.
    const S32 still = 7;
    instance->assignThreadSequence(thread, still, 0.25f);
    // A second divided by a duration of 0 has no usable result, so the position must stay where it
    // was.
    instance->advanceThreads(1.0f);
    EXPECT_FLOAT_EQ(thread->pos, 0.25f);

    // A blend of no duration assigns at once.
    instance->assignThreadSequence(thread, RunSequence, 0.0f);
    instance->blendThreadToSequence(thread, still, 0.5f, 0.0f, true);
    EXPECT_FALSE(thread->isInTransition());
    EXPECT_FLOAT_EQ(thread->pos, 0.5f);
    // A blend into the still sequence does not advance it.
    instance->assignThreadSequence(thread, RunSequence, 0.0f);
    instance->blendThreadToSequence(thread, still, 0.5f, 0.25f, true);
    instance->advanceThreads(0.1f);
    EXPECT_FLOAT_EQ(thread->pos, 0.5f);

    instance->assignThreadSequence(thread, RunSequence, 0.5f);
    // A step this large has no fraction left in a float and more wraps than an integer can count.
    // The position must still end in the cyclic range, from 0 up to but not including 1.
    instance->setThreadRate(thread, 1e30f);
    instance->advanceThreads(1.0f);
    EXPECT_GE(thread->pos, 0.0f);
    EXPECT_LT(thread->pos, 1.0f);
    // Ground motion grows with the number of wraps, so a huge count could push the transform to
    // infinity.
    instance->computeGroundMotion();
    EXPECT_TRUE(isFinite(instance->groundTransform));
    instance->setThreadRate(thread, -1e30f);
    instance->advanceThreads(1.0f);
    instance->computeGroundMotion();
    EXPECT_TRUE(isFinite(instance->groundTransform));
    // A NaN step must not stick in the position, or later keys and poses would take it over.
    thread->advancePos(std::nanf(""));
    EXPECT_TRUE(std::isfinite(thread->pos));
    instance->applyDetailState(0);
    for (const Matrix44F& transform : instance->nodeTransforms) {
        EXPECT_TRUE(isFinite(transform));
    }
}

TEST_F(ShapeInstanceTest, GroundMotionAccumulatesEveryWrapSinceTheLastUpdate) {
    // Ground frames of "run" at x = 1 and 2: a whole cycle moves about 2 along x.
    TSShapeInstance* instance = instanceOf(skeletonShape());
    ASSERT_NE(instance, nullptr);
    TSAnimThread* thread = instance->newAnimThread();
    Matrix44F at;
    thread->groundTransformAt(0.0f, at);
    // Elements 3, 7 and 11 are the translation, which is exactly zero at the start of the cycle.
    EXPECT_TRUE(at.m[3] == 0.0f && at.m[7] == 0.0f && at.m[11] == 0.0f);
    thread->groundTransformAt(0.5f, at);
    EXPECT_NEAR(at.m[3], 1.0f, 1e-5f);

    struct Case {
        const char* name;
        F32 start;
        std::vector<F32> steps;
        F32 distance;
    };
    // The distance is twice the total advance. By wraps: 0.5 + 1.75 = 2.25 stops at 0.25 after two
    // cycles, so 2 x 2 + 0.5 - 1 = 3.5. Backwards, 0.5 - 2.75 = -2.25 stops at 0.75 after three,
    // so -6 + 1.5 - 1 = -5.5.
    const Case cases[] = {
        {"within a cycle", 0.25f, {0.25f}, 0.5f},
        {"two wraps in one step", 0.5f, {1.75f}, 3.5f},
        {"two wraps in two steps", 0.5f, {1.0f, 0.75f}, 3.5f},
        {"one wrap backward", 0.5f, {-0.75f}, -1.5f},
        {"three wraps backward", 0.5f, {-2.75f}, -5.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        instance->assignThreadSequence(thread, RunSequence, c.start);
        // Several advances come before one update, so wraps have to add up: in the two-step row
        // each step wraps once, and keeping just the last would lose a cycle of 2.
        for (F32 step : c.steps) {
            thread->advancePos(step);
        }
        instance->computeGroundMotion();
        EXPECT_EQ(instance->groundThread, thread);
        EXPECT_NEAR(translationOf(instance->groundTransform).x, c.distance, 1e-4f);
        instance->computeGroundMotion(); // collected: nothing more
        EXPECT_NEAR(translationOf(instance->groundTransform).x, 0.0f, 1e-6f);
    }
    Matrix44F between;
    instance->groundTransformOf(thread, 0.0f, 0.5f, between);
    EXPECT_NEAR(translationOf(between).x, 1.0f, 1e-5f);
    instance->blendThreadToSequence(thread, WaveSequence, 0.0f, 0.25f, true);
    // The blend has moved the thread to "wave", which gives no ground motion, so the same range
    // now yields none.
    instance->groundTransformOf(thread, 0.0f, 0.5f, between);
    EXPECT_NEAR(translationOf(between).x, 0.0f, 1e-6f);

    instance->deleteAnimThread(thread);
    // The instance must forget the deleted thread here, or its pointer would outlive it.
    EXPECT_EQ(instance->groundThread, nullptr);
    EXPECT_EQ(instance->threadCount(), 0);
}

// With nothing to play, newAnimThread returns null. Deleting that null is allowed and changes
// nothing, so callers can pass the result on unchecked.
TEST_F(ShapeInstanceTest, AShapeWithoutSequencesHasNoThreads) {
    ShapeDescription description = skeletonShape();
    description.sequences.clear();
    TSShapeInstance* instance = instanceOf(description);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->newAnimThread(), nullptr);
    instance->deleteAnimThread(nullptr);
    EXPECT_EQ(instance->threadCount(), 0);
}

namespace {

// The skeleton with a blend sequence "nod" turning the spine 90 degrees about z and moving
// it by (0, 0, 1), and two uniform-scale sequences of the pelvis, "grow" (2) and "small"
// (0.5).
ShapeDescription skeletonWithBlendAndScale() {
    ShapeDescription shape = skeletonShape();
    TSShape::Sequence nod = sequence(addName(shape, "nod"));
    nod.flags = TSShape::SeqBlend;
    nod.numKeyframes = 2;
    nod.rotationMatters.set(1);
    nod.translationMatters.set(1);
    // Taken before the keys are appended, so the base points at the first new one; the same goes
    // for translations and, below, scales.
    nod.baseRotation = S32(shape.rots.size());
    nod.baseTranslation = S32(shape.trans.size());
    ShortQuat quarterTurn;
    // z and w are the sine and cosine of half the turn, equal at 90 degrees.
    quarterTurn.z = 23169;
    quarterTurn.w = 23169;
    // Two equal keys, one for each keyframe, so "nod" adds the same turn at any position.
    shape.rots.insert(shape.rots.end(), 2, quarterTurn);
    shape.trans.insert(shape.trans.end(), 2, Point3F(0, 0, 1));
    shape.sequences.push_back(nod);
    // "grow" is added before "small", which gives them numbers 3 and 4.
    for (F32 scale : {2.0f, 0.5f}) {
        TSShape::Sequence s = sequence(addName(shape, scale > 1.0f ? "grow" : "small"));
        s.flags = TSShape::SeqScaleUniform;
        s.numKeyframes = 2;
        s.scaleMatters.set(0);
        s.baseScale = S32(shape.uniformScales.size());
        shape.uniformScales.insert(shape.uniformScales.end(), 2, scale);
        shape.sequences.push_back(s);
    }
    return shape;
}

// These follow the order in which skeletonWithBlendAndScale appends its sequences after "run" and
// "wave".
constexpr S32 NodSequence = 2;
constexpr S32 GrowSequence = 3;
constexpr S32 SmallSequence = 4;

// The length of the first column is the scale along x. A rotation does not change it, and under
// uniform scale one axis speaks for all three.
F32 scaleOf(const Matrix44F& m) {
    Point3F axis;
    m.getColumn(0, axis);
    return axis.length();
}

} // namespace

TEST_F(ShapeInstanceTest, BlendThreadsAddToThePoseUnlessHeldBack) {
    TSShapeInstance* instance = instanceOf(skeletonWithBlendAndScale());
    ASSERT_NE(instance, nullptr);
    // Made before the running thread on purpose: it must still be applied after it, since a blend
    // adds to a pose that has to exist first.
    TSAnimThread* nodding = instance->newAnimThread();
    instance->assignThreadSequence(nodding, NodSequence, 0.0f);
    TSAnimThread* running = instance->newAnimThread();
    instance->applyDetailState(0);
    EXPECT_EQ(instance->threadAt(0), running); // blend threads sort last
    struct Case {
        const char* name;
        bool playing;
        U32 spineFlags;
        bool weighted;
        F32 boneBlendWeight;
        F32 turn;
        F32 spineZ;
    };
    // The pelvis is at (0, 0, 1) at position 0 of "run"; the spine 2 above it.
    const Case cases[] = {
        {"added", true, 0, false, 0.0f, 180.0f, 4.0f},
        {"not playing", false, 0, false, 0.0f, 90.0f, 3.0f},
        {"blend-disabled node", true, TSShapeInstance::MaskNodeBlend, false, 0.0f, 90.0f, 3.0f},
        {"weighted half", true, 0, true, 0.5f, 90.0f, 3.5f},
        {"weighted, no weight", true, 0, true, -1.0f, 90.0f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These settings last from row to row, so each row sets all four.
        instance->setThreadPlaying(nodding, c.playing);
        instance->setNodeControlFlags(1, c.spineFlags);
        instance->setThreadWeightedBlend(nodding, c.weighted);
        instance->boneBlendWeight = c.boneBlendWeight;
        // No thread has moved since the last pose, so the instance is told to work it out again
        // with the new settings.
        instance->markSubShapesDirty(TSShapeInstance::AllDirty);
        instance->applyDetailState(0);
        // A half turn can come out of atan2 as 180 or -180, so the sign is dropped.
        EXPECT_NEAR(std::fabs(turnAboutZ(instance->nodeTransforms[1])), c.turn, 0.01f);
        EXPECT_NEAR(translationOf(instance->nodeTransforms[1]).z, c.spineZ, 1e-4f);
    }
    // "nod" animates node 1 and not node 2, so the weighted blend marks the first alone.
    EXPECT_TRUE(instance->weightedBlendNodes.test(1));
    EXPECT_FALSE(instance->weightedBlendNodes.test(2));

    // At full blend weight a weighted node is not aimed; at half it is.
    instance->aimNodes.set(1);
    instance->nodeExtras[1].targetPoint.set(10, 0, 0);
    // Full weight comes first: the aim point lasts between passes, and one left by the half-weight
    // pass could hide that the node was not aimed. The thread is still weighted from the last row
    // above.
    for (F32 weight : {1.0f, 0.5f}) {
        SCOPED_TRACE(weight);
        instance->boneBlendWeight = weight;
        instance->markSubShapesDirty(TSShapeInstance::AllDirty);
        instance->applyDetailState(0);
        EXPECT_EQ(instance->nodeExtras[1].aimPoint.x > 0.0f, weight < 1.0f);
    }
}

TEST_F(ShapeInstanceTest, AScaleTransitionRunsFromTheCapturedScaleToTheNewOne) {
    TSShapeInstance* instance = instanceOf(skeletonWithBlendAndScale());
    ASSERT_NE(instance, nullptr);
    TSAnimThread* thread = instance->newAnimThread();
    // The flag follows the sequences in use: "run" has no scale, "grow" turns it on, and going
    // back to "run" at the end turns it off.
    EXPECT_FALSE(instance->scaleAnimated);
    instance->assignThreadSequence(thread, GrowSequence, 0.0f);
    EXPECT_TRUE(instance->scaleAnimated);
    instance->applyDetailState(0);
    EXPECT_NEAR(scaleOf(instance->nodeTransforms[0]), 2.0f, 1e-5f);
    instance->blendThreadToSequence(thread, SmallSequence, 0.0f, 1.0f, true);
    instance->applyDetailState(0);
    // At the start of the blend the captured scale still holds in full.
    EXPECT_NEAR(scaleOf(instance->nodeTransforms[0]), 2.0f, 1e-5f);
    instance->advanceThreads(0.5f);
    instance->applyDetailState(0);
    // Halfway from 2 to 0.5 in a straight line: 2 - 0.5 x 1.5 = 1.25.
    EXPECT_NEAR(scaleOf(instance->nodeTransforms[0]), 1.25f, 1e-5f);
    instance->advanceThreads(0.5f);
    instance->applyDetailState(0);
    EXPECT_FALSE(thread->isInTransition());
    EXPECT_NEAR(scaleOf(instance->nodeTransforms[0]), 0.5f, 1e-5f);
    instance->assignThreadSequence(thread, RunSequence, 0.0f);
    EXPECT_FALSE(instance->scaleAnimated);
}
