// Tests of shape instances on written shapes: set-up, the collision-name check, the owners'
// setters, node control flags, masked and aimed nodes, object states and image-file-list
// frames, and the detail-state dispatcher.
#include "ts/tsShapeInstance.h"

#include "console/consoleVariables.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "shapeInstanceTestFiles.h"
#include "support/capturedLog.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"

#include <memory>

using namespace ShapeFiles;

namespace {

// Index of the skeleton's first sequence, whose object states move up when a test inserts a state
// ahead of them.
constexpr S32 InstanceRunSequence = 0;

// A sequence of two keyframes animating the visibility of both skeleton objects: the body
// from a to b, the flag from c to d; and its frames from 7 to 8.
TSShape::Sequence visibilitySequence(ShapeDescription& shape, F32 a, F32 b, F32 c, F32 d) {
    // Adds to the shape it is given as well as returning the sequence: the name and the four
    // states go into the description here, while the caller still has to append the result to
    // shape.sequences.
    TSShape::Sequence s = sequence(addName(shape, "blink"));
    s.numKeyframes = 2;
    s.priority = 3;
    s.visMatters.set(0);
    s.visMatters.set(1);
    // Frames are animated for the flag alone, so the frame number 0 in the body's two states plays
    // no part.
    s.frameMatters.set(1);
    // Must be read before the states are appended, since it is the index of the first of them. The
    // states lie object by object and then key by key: body a, b, then flag c, d.
    s.baseObjectState = S32(shape.objectStates.size());
    shape.objectStates.push_back({a, 0, 0});
    shape.objectStates.push_back({b, 0, 0});
    shape.objectStates.push_back({c, 7, 0});
    shape.objectStates.push_back({d, 8, 0});
    return s;
}

// Redoes all the work for detail 0 even when nothing has marked it dirty, as after a direct write
// to a field. Tests call applyDetailState alone where a setter is expected to do the marking
// itself.
void evaluate(TSShapeInstance& instance) {
    instance.markSubShapesDirty(TSShapeInstance::AllDirty);
    instance.applyDetailState(0);
}

} // namespace

// Relies on the skeleton's single chain of three nodes, 0 to 1 to 2, with two mesh objects and one
// detail. Special nodes that the shape lacks read -1.
TEST_F(ShapeInstanceTest, SetUpFindsTheSpecialNodesAndStartsInTheDefaultPose) {
    TSShapeInstance* instance = instanceOf(skeletonShape());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->specialNodes[TSShapeInstance::PelvisNode], 0);
    EXPECT_EQ(instance->specialNodes[TSShapeInstance::EyeNode], 2);
    EXPECT_EQ(instance->specialNodes[TSShapeInstance::RightHandNode], -1);
    EXPECT_EQ(instance->specialNodes[TSShapeInstance::CameraNode], -1);
    // Default heights add up along the chain: 1 for the pelvis, 2 for node 1 and 0.5 for node 2
    // give 3.5.
    EXPECT_NEAR(translationOf(instance->nodeTransforms[2]).z, 3.5f, 1e-6f);
    ASSERT_EQ(instance->meshObjects.size(), 2u);
    EXPECT_EQ(instance->meshObjects[0].node, 1);
    EXPECT_EQ(instance->meshObjects[1].meshes, &instance->shape->meshes[1]);
    EXPECT_EQ(instance->detailCount(), 1);
    EXPECT_EQ(instance->currentDetailIndex(), 0);
    EXPECT_TRUE(instance->iflStates.empty());
    EXPECT_EQ(instance->maxDetailMappedDetail, -1);
    EXPECT_EQ(instance->materialList, nullptr);
    // The constructor has already composed the default pose, so no subshape is left with work
    // pending.
    for (U32 word : instance->subShapeDirty) {
        EXPECT_EQ(word, 0u);
    }

    EXPECT_EQ(instance->nodeName(0), internString("Bip01 Pelvis"));
    // The shape has nodes 0 to 2, so 3 is the first index past the end. Both it and -1 give the
    // empty name.
    EXPECT_EQ(instance->nodeName(3), internString(""));
    EXPECT_EQ(instance->nodeName(-1), internString(""));
    Vector<S32> children;
    // With true the whole subtree is collected, here the child 1 and the grandchild 2; with false
    // only the direct child. The result tells whether there was a child to collect, so a leaf and
    // an index out of range both give false.
    EXPECT_TRUE(instance->collectChildNodes(0, children, true));
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0], 1);
    EXPECT_EQ(children[1], 2);
    children.clear();
    EXPECT_TRUE(instance->collectChildNodes(0, children, false));
    EXPECT_EQ(children.size(), 1u);
    EXPECT_FALSE(instance->collectChildNodes(2, children, true)); // no child
    EXPECT_FALSE(instance->collectChildNodes(3, children, true));

    // Reaching zero users does not destroy the instance, which is read and given a user again
    // right after.
    instance->removeUser();
    EXPECT_EQ(instance->userCount, 0);
    instance->addUser();
    EXPECT_EQ(instance->userCount, 1);
}

TEST_F(ShapeInstanceTest, CollisionMeshesMustBeNamedColOrLOSCol) {
    struct Case {
        const char* objectName;
        bool reported;
    };
    // The prefix is compared without regard to case, so "colbox" passes. "LOSBox" is reported
    // because LOS has to be followed by Col.
    const Case cases[] = {
        {"ColBox", false}, {"LOSColBox", false}, {"colbox", false}, {"Box", true}, {"LOSBox", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectName);
        ShapeDescription shape = skeletonShape();
        const S32 name = addName(shape, c.objectName);
        // The object uses mesh 2, the one appended below after the skeleton's two meshes.
        shape.objects.push_back(object(name, 1, 2, 0));
        // Default states come first, one for each object in object order, so the third object's
        // state belongs at index 2, ahead of the states of the sequences.
        shape.objectStates.insert(shape.objectStates.begin() + 2, {1.0f, 0, 0});
        // The insertion moved the sequence's states up by one. Without this step its first object
        // would read the new default state as its first key.
        shape.sequences[InstanceRunSequence].baseObjectState += 1;
        shape.meshes.push_back(triangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2}, 0));
        // The collision object sits in a subshape of its own, index 1, which the detail below
        // refers to.
        shape.subShapes.push_back({3, 2, 0, 0, 1, 0});
        // This is the second detail, so the message speaks of level 1; the 3 in its name is not
        // the level.
        shape.details.push_back(detail(addName(shape, "Collision-3"), 1, 0, -1.0f));
        // The capture has to start before the instance is made, because the names are checked
        // during that call.
        CapturedLog log;
        TSShapeInstance* instance = instanceOf(shape);
        ASSERT_NE(instance, nullptr);
        const std::string expected = std::string(" - Collision mesh names should start with Col or "
                                                 "LOSCol, encountered '") +
                                     c.objectName + "' in detail level 1";
        const auto lines = log.containing(expected);
        EXPECT_EQ(lines.size(), c.reported ? 1u : 0u);
        if (c.reported && !lines.empty()) {
            EXPECT_NE(lines[0].text.find("shapes/shape"), std::string::npos); // folder/file
        }
    }
}

TEST_F(ShapeInstanceTest, ToonShadingAndFadeSettings) {
    TSShapeInstance* instance = instanceOf(skeletonShape());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->toonMode, TSShapeInstance::ToonNone);
    EXPECT_EQ(instance->toonOutlineWidth, 3);
    struct Case {
        S32 mode;
        S32 toonMode;
        bool warned;
    };
    // Modes 3, 4 and 5 all end as 13, but only 4 and 5 log the warning. One instance runs through
    // the rows, so the 14 expected for mode 0 is also what the row before it left.
    const Case cases[] = {
        {3, 13, false}, {4, 13, true}, {5, 13, true}, {7, 14, false}, {0, 14, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CapturedLog log;
        instance->setToonShading(true, c.mode, 5, 2.0f);
        EXPECT_EQ(instance->toonMode, c.toonMode);
        EXPECT_EQ(log.containing("Using this old toon shade method no longer supported, using "
                                 "mode for TOON_SHADE_SHELL_INK instead")
                      .size(),
                  c.warned ? 1u : 0u);
    }
    EXPECT_TRUE(instance->toonEnabled);
    EXPECT_EQ(instance->toonOutlineWidth, 5);
    EXPECT_FLOAT_EQ(instance->toonOutlineScale, 2.0f);

    // Fading is on below 0.99 and off from 0.99 upward. The alpha itself is stored either way.
    const struct {
        F32 alpha;
        bool on;
    } fades[] = {{0.5f, true}, {0.989f, true}, {0.99f, false}, {1.0f, false}};
    for (const auto& fade : fades) {
        SCOPED_TRACE(fade.alpha);
        instance->setFadeAlpha(fade.alpha);
        EXPECT_EQ(instance->alphaFadeOn, fade.on);
        EXPECT_FLOAT_EQ(instance->fadeAlpha, fade.alpha);
    }
}

TEST_F(ShapeInstanceTest, BodyScalesAndOffsetsRefuseWhatTheyCannotHold) {
    TSShapeInstance* instance = instanceOf(skeletonShape());
    ASSERT_NE(instance, nullptr);
    struct Case {
        S32 node;
        Point3F scale;
        bool stored;
    };
    // A scale is refused when all three components are close to zero, whatever their sign; one
    // larger component, here 0.02 in z, is enough to store it. Nodes -1 and 3 lie just outside the
    // valid range of 0 to 2.
    const Case cases[] = {
        {1, {0.005f, 0.0f, -0.009f}, false},
        {1, {0.0f, 0.0f, 0.02f}, true},
        {-1, {1.0f, 1.0f, 1.0f}, false},
        {3, {1.0f, 1.0f, 1.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.node << " " << c.scale.x << " " << c.scale.z);
        EXPECT_EQ(instance->setNodeBodyScale(c.node, c.scale), c.stored);
        if (c.stored) {
            EXPECT_EQ(instance->nodeBodyScale(c.node), c.scale);
        }
    }
    // Reading a node that does not exist gives a default point instead of failing.
    EXPECT_EQ(instance->nodeBodyScale(3), Point3F());
    EXPECT_FALSE(instance->setNodeBodyOffset(3, {1, 0, 0}));
    ASSERT_TRUE(instance->setNodeBodyOffset(0, {1, 0, 0}));
    EXPECT_EQ(instance->nodeBodyOffset(0), Point3F(1, 0, 0));

    // Applied only while "$pref::TS::bodyMod" is on.
    evaluate(*instance);
    EXPECT_NEAR(translationOf(instance->nodeTransforms[0]).x, 0.0f, 1e-6f);
    // The offset set above stays the same, so the switch alone moves the pelvis from x 0 to x 1.
    // The evaluation after it marks everything dirty, so the result does not depend on the
    // variable doing so.
    Con::setVariableBool("$pref::TS::bodyMod", true);
    evaluate(*instance);
    EXPECT_NEAR(translationOf(instance->nodeTransforms[0]).x, 1.0f, 1e-6f);
}

TEST_F(ShapeInstanceTest, NodeControlFlagsAndTheSetsTheyFill) {
    TSShapeInstance* instance = instanceOf(skeletonShape());
    ASSERT_NE(instance, nullptr);
    struct Case {
        const char* name;
        std::vector<U32> calls;
        U32 flags;
    };
    // 0x20 is hands off, 0x40 the callback and 0x10 disabled blending. Several calls in a row show
    // what the node keeps between them: 0x04 and then 0x02 give 0x06, while 0x05 and then 0x10,
    // which holds no mask bit, leave only 0x10. The callback drops masks too, so 0x41 becomes
    // 0x50.
    const Case cases[] = {
        {"hands off also disables blending", {0x20}, 0x30},
        {"hands off wins over every other bit", {0x7F}, 0x30},
        {"a callback also disables blending", {0x41}, 0x50},
        {"masks add to the masks held", {0x04, 0x02}, 0x06},
        {"no mask bit clears every mask", {0x05, 0x10}, 0x10},
        {"nothing", {0x03, 0x00}, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Mask bits add to those already held, so without this reset the masks of one row would
        // carry over into the next.
        instance->setNodeControlFlags(1, 0);
        for (U32 flags : c.calls) {
            instance->setNodeControlFlags(1, flags);
        }
        EXPECT_EQ(instance->nodeControlFlags(1), c.flags);
    }
    instance->setNodeControlFlags(1, 0x20);
    // Removes the marks left by the calls before, so that a zero below can only mean that the
    // repeated call marked nothing.
    instance->clearSubShapeDirty(TSShapeInstance::AllDirty);
    instance->setNodeControlFlags(1, 0x20); // the same again marks nothing
    EXPECT_EQ(instance->subShapeDirty[0], 0u);
    instance->setNodeControlFlags(1, 0x01);
    EXPECT_EQ(instance->subShapeDirty[0], TSShapeInstance::AllDirty);
    instance->setNodeControlFlags(5, 0x01); // no such node
    EXPECT_EQ(instance->nodeControlFlags(5), 0u);
}

TEST_F(ShapeInstanceTest, MaskedAndHandsOffNodesKeepWhatTheThreadsWouldChange) {
    TSShapeInstance* instance = instanceOf(skeletonShape());
    ASSERT_NE(instance, nullptr);
    TSAnimThread* thread = instance->newAnimThread();
    instance->setThreadPosition(thread, 0.5f); // the pelvis at key 2: (2, 2, 3)
    // The masked axis stays at its default, x = 0, while y and z still follow the thread to 2 and
    // 3.
    instance->setNodeControlFlags(0, TSShapeInstance::MaskNodePosX);
    evaluate(*instance);
    const Point3F pelvis = translationOf(instance->nodeTransforms[0]);
    EXPECT_FLOAT_EQ(pelvis.x, 0.0f);
    EXPECT_FLOAT_EQ(pelvis.y, 2.0f);
    EXPECT_FLOAT_EQ(pelvis.z, 3.0f);

    instance->setNodeControlFlags(1, TSShapeInstance::MaskNodeRotation);
    evaluate(*instance);
    EXPECT_NEAR(turnAboutZ(instance->nodeTransforms[1]), 0.0f, 1e-4f);

    // Hands off: the node keeps the transform it holds; only its parent is composed.
    instance->setNodeControlFlags(1, TSShapeInstance::MaskNodeHandsOff);
    Matrix44F held;
    held.setColumn(3, Point3F(0, 0, 10));
    // Written after the flag is set and just before evaluation, because the result of composing
    // replaces it. It counts as relative to the parent: the pelvis's height of 3 plus the 10 held
    // here gives 13.
    instance->nodeTransforms[1] = held;
    instance->markSubShapesDirty(TSShape::TransformDirty);
    instance->applyDetailState(0);
    EXPECT_FLOAT_EQ(translationOf(instance->nodeTransforms[1]).z, 13.0f);

    // A callback node starts from its default and is handed to the owner.
    struct Seen {
        S32 node = -1;
        F32 z = 0.0f;
    } seen;
    // Called with the node's transform before the parent is applied, so m[11], the z translation,
    // is the default 2 on entry. The 7 written here is then composed with the pelvis at 3, giving
    // 10. The lambda captures nothing and finds its record through the data pointer.
    instance->nodeCallback = [](TSShapeInstance*, Matrix44F& transform, S32 node, void* data) {
        Seen* record = static_cast<Seen*>(data);
        record->node = node;
        record->z = transform.m[11];
        transform.m[11] = 7.0f;
    };
    instance->nodeCallbackData = &seen;
    // Changing the flags marks the subshapes dirty, so applyDetailState alone is enough to run the
    // callback.
    instance->setNodeControlFlags(1, TSShapeInstance::MaskNodeCallback);
    instance->applyDetailState(0);
    EXPECT_EQ(seen.node, 1);
    EXPECT_FLOAT_EQ(seen.z, 2.0f);
    EXPECT_FLOAT_EQ(translationOf(instance->nodeTransforms[1]).z, 10.0f);
}

TEST_F(ShapeInstanceTest, TwoInstancesOfOneShapeAimApart) {
    TSShapeInstance* first = instanceOf(skeletonShape());
    ASSERT_NE(first, nullptr);
    // Built on the same shape as the first instance, so any aiming state kept in the shape would
    // show up in both.
    TSShapeInstance second(first->shape->getOwner(), false);
    first->aimNodes.set(1);
    first->nodeExtras[1].targetPoint.set(10, 0, 0);
    second.aimNodes.set(1);
    second.nodeExtras[1].targetPoint.set(0, 10, 0);
    // Each evaluation adds 0.02 to the aim weight: three give 0.06 here, and the single one of the
    // second instance gives 0.02.
    for (S32 i = 0; i < 3; ++i) {
        evaluate(*first);
    }
    evaluate(second);
    EXPECT_NEAR(first->nodeExtras[1].weight, 0.06f, 1e-6f);
    EXPECT_NEAR(second.nodeExtras[1].weight, 0.02f, 1e-6f);
    // The weights grow in the instances' own copies of the node extras; the shape's stay at 0.
    EXPECT_FLOAT_EQ(first->shape->nodeExtras[1].weight, 0.0f);
    EXPECT_GT(first->nodeExtras[1].aimPoint.x, 0.0f);
    EXPECT_FLOAT_EQ(first->nodeExtras[1].aimPoint.y, 0.0f);
    EXPECT_GT(second.nodeExtras[1].aimPoint.y, 0.0f);
    EXPECT_FLOAT_EQ(second.nodeExtras[1].aimPoint.x, 0.0f);
    EXPECT_NE(first->nodeTransforms[1].m[0], second.nodeTransforms[1].m[0]);

    struct Case {
        const char* name;
        F32 weight;
        bool release;
        F32 weightAfter;
        bool full;
        bool stillAimed;
    };
    // One step of 0.02 from 0.99 would pass 1, so the weight stops at 1 and full is set. Releasing
    // drops the weight straight to 0 and takes the node out of the aimed set.
    const Case cases[] = {
        {"reaches full weight", 0.99f, false, 1.0f, true, true},
        {"grows below full", 0.5f, false, 0.52f, false, true},
        {"a negative weight grows too", -0.5f, false, -0.48f, false, true},
        {"released", 0.5f, true, 0.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A released node loses this bit, so it is set again to keep the rows independent of their
        // order.
        first->aimNodes.set(1);
        TSShape::NodeExtra& extra = first->nodeExtras[1];
        extra.weight = c.weight;
        extra.release = c.release;
        extra.full = false;
        evaluate(*first);
        EXPECT_NEAR(extra.weight, c.weightAfter, 1e-6f);
        EXPECT_EQ(extra.full, c.full);
        EXPECT_EQ(first->aimNodes.test(1), c.stillAimed);
    }
}

TEST_F(ShapeInstanceTest, VisibilitySwitchesOnOffKeysAndBlendsTheOthers) {
    ShapeDescription shape = skeletonShape();
    // Becomes sequence 2, after the two that the skeleton brings.
    shape.sequences.push_back(visibilitySequence(shape, 0.0f, 1.0f, 0.2f, 0.8f));
    TSShapeInstance* instance = instanceOf(shape);
    ASSERT_NE(instance, nullptr);
    TSAnimThread* thread = instance->newAnimThread();
    instance->assignThreadSequence(thread, 2, 0.0f);
    struct Case {
        F32 pos;
        F32 body;
        F32 flag;
        S32 flagFrame;
    };
    // The body's keys are 0 and 1, so it switches at the halfway point and does not blend. The
    // flag's keys are 0.2 and 0.8, so at 0.25 it shows 0.2 + 0.25 * 0.6 = 0.35. Frame numbers do
    // not blend either: 7 holds until 0.5, then 8.
    const Case cases[] = {
        {0.25f, 0.0f, 0.35f, 7},
        {0.49f, 0.0f, 0.494f, 7},
        {0.5f, 1.0f, 0.5f, 8},
        {0.75f, 1.0f, 0.65f, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        instance->setThreadPosition(thread, c.pos);
        instance->applyDetailState(0);
        EXPECT_NEAR(instance->meshObjects[0].visibility, c.body, 1e-5f);
        EXPECT_NEAR(instance->meshObjects[1].visibility, c.flag, 1e-5f);
        EXPECT_EQ(instance->meshObjects[1].frame, c.flagFrame);
    }
    // Hidden by force unless a thread animates the object.
    instance->meshObjects[1].forceHidden = true;
    // The thread still stands at 0.75 and wins over the forced hiding, so the flag keeps 0.65.
    // Once the thread is deleted the flag falls to 0, and the body returns to its default of 1.
    evaluate(*instance);
    EXPECT_NEAR(instance->meshObjects[1].visibility, 0.65f, 1e-5f);
    instance->deleteAnimThread(thread);
    evaluate(*instance);
    EXPECT_FLOAT_EQ(instance->meshObjects[1].visibility, 0.0f);
    EXPECT_FLOAT_EQ(instance->meshObjects[0].visibility, 1.0f);
    EXPECT_EQ(instance->meshObjects[1].frame, 0);
}

TEST_F(ShapeInstanceTest, TheFirstThreadInOrderDecidesAnObjectsFrame) {
    ShapeDescription shape = skeletonShape();
    shape.sequences.push_back(visibilitySequence(shape, 1.0f, 1.0f, 1.0f, 1.0f));
    TSShapeInstance* instance = instanceOf(shape);
    ASSERT_NE(instance, nullptr);
    TSAnimThread* running = instance->newAnimThread();
    instance->setThreadPosition(running, 0.4f); // "run" alone: its key 2, frame 2
    instance->applyDetailState(0);
    EXPECT_EQ(instance->meshObjects[1].frame, 2);
    EXPECT_FLOAT_EQ(instance->meshObjects[1].visibility, 0.0f);
    TSAnimThread* blinking = instance->newAnimThread();
    // Created second but sorted ahead by its priority, so its first key, with frame 7 and
    // visibility 1, replaces the frame 2 and visibility 0 of "run".
    instance->assignThreadSequence(blinking, 2, 0.0f); // priority 3: sorted first
    instance->applyDetailState(0);
    EXPECT_EQ(instance->meshObjects[1].frame, 7);
    EXPECT_FLOAT_EQ(instance->meshObjects[1].visibility, 1.0f);
}

TEST_F(ShapeInstanceTest, ImageFileListFramesFollowTheirThread) {
    ShapeDescription shape = skeletonShape();
    const S32 glow = addName(shape, "glow.ifl");
    const S32 missing = addName(shape, "missing.ifl");
    shape.materials.push_back({"glow.ifl", TSMaterialList::IflMaterial});
    shape.materials.push_back({"missing.ifl", TSMaterialList::IflMaterial});
    // The second value is the material slot, 1 and 2, as slot 0 holds the skeleton's own material.
    shape.iflMaterials.push_back({glow, 1, 0, 0, 0});
    shape.iflMaterials.push_back({missing, 2, 0, 0, 0});
    TSShape::Sequence flicker = sequence(addName(shape, "flicker"));
    flicker.numKeyframes = 2;
    // These bits count entries of iflMaterials, not material slots: bit 0 is the glow list
    // although its material is in slot 1.
    flicker.iflMatters.set(0);
    flicker.iflMatters.set(1);
    shape.sequences.push_back(flicker);
    // Has to be on disk before the instance is made, as the frame list is read when the materials
    // load. "missing.ifl" is left unwritten on purpose.
    writeFile("shapes/glow.ifl", "a.png 3\nb.png 3\nc.png 3\n"); // off at 0.1, 0.2 and 0.3
    TSShapeInstance* instance = instanceOf(shape, true);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->iflStates.size(), 2u);
    // Without replaced skins the instance points at the shape's own list and holds no copy.
    EXPECT_EQ(instance->materialList, instance->shape->materialList.get());
    EXPECT_EQ(instance->iflStates[0].frame, 0);
    TSAnimThread* thread = instance->newAnimThread();
    instance->assignThreadSequence(thread, 2, 0.0f);
    struct Case {
        F32 time;
        S32 frame;
    };
    // The list lasts 0.3 and repeats: 0.45 and 0.75 both wrap to 0.15, inside the second frame. A
    // time of exactly 0.3 is not wrapped and still shows the last frame. The times jump back as
    // well as forward, so the frame cannot depend on steady play.
    const Case cases[] = {{0.45f, 1}, {0.3f, 2}, {0.05f, 0}, {0.15f, 1}, {0.75f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        instance->setThreadPosition(thread, c.time);
        instance->applyDetailState(0);
        EXPECT_EQ(instance->iflStates[0].frame, c.frame);
        EXPECT_EQ(instance->iflStates[1].frame, 0); // no frames: its own slot
        EXPECT_EQ(instance->subShapeDirty[0] & TSShape::IflDirty, 0u);
    }
}

TEST_F(ShapeInstanceTest, DetailStatesAreServedForTheDetailAskedOrTheLast) {
    ShapeDescription shape = skeletonShape();
    // An empty subshape past the skeleton's nodes and objects; its dirty word is all that the test
    // needs from it.
    shape.subShapes.push_back({3, 2, 0, 0, 0, 0});
    shape.details.push_back(detail(addName(shape, "detail20"), 1, 0, 20.0f));
    // Has subshape -1, so asking for this detail leaves both dirty words as they were.
    shape.details.push_back(detail(addName(shape, "bb"), -1, 0, 10.0f));
    TSShapeInstance* instance = instanceOf(shape);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->subShapeDirty.size(), 2u);
    struct Case {
        S32 detail;
        U32 dirtyAfter0;
        U32 dirtyAfter1;
    };
    // Details 0 and 1 clear the word of their own subshape; the other one loses only the
    // image-file-list bit, 0x7F - 0x20 = 0x5F. Details -1, 2 and 9 serve nothing.
    const Case cases[] = {
        // Image-file-list frames serve every subshape at once.
        {-1, 0x7F, 0x7F}, {2, 0x7F, 0x7F}, {0, 0x00, 0x5F}, {1, 0x5F, 0x00}, {9, 0x7F, 0x7F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        instance->markSubShapesDirty(TSShapeInstance::AllDirty);
        instance->applyDetailState(c.detail);
        EXPECT_EQ(instance->subShapeDirty[0], c.dirtyAfter0);
        EXPECT_EQ(instance->subShapeDirty[1], c.dirtyAfter1);
    }
    instance->markSubShapesDirty(TSShapeInstance::AllDirty);
    // Serves the transforms of both subshapes but no other kind of work, so just the lowest bit
    // goes: 0x7F becomes 0x7E.
    instance->updateDirtyTransforms(false);
    EXPECT_EQ(instance->subShapeDirty[0], 0x7Eu);
    EXPECT_EQ(instance->subShapeDirty[1], 0x7Eu);
}

TEST_F(ShapeInstanceTest, DecalFramesFollowTheFirstThreadElseTheirDefault) {
    ShapeDescription shape = skeletonShape();
    shape.decals.push_back({addName(shape, "mark"), 0, 0, 0, -1});
    shape.subShapes[0].numDecals = 1;
    // Default states come first, one for the single decal, which is why the sequence's states
    // start at index 1.
    shape.decalStates = {3};
    TSShape::Sequence fade = sequence(addName(shape, "fade"));
    fade.numKeyframes = 2;
    fade.decalMatters.set(0);
    fade.baseDecalState = 1;
    shape.decalStates.push_back(5);
    shape.decalStates.push_back(6);
    shape.sequences.push_back(fade);
    TSShapeInstance* instance = instanceOf(shape);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->decalObjects.size(), 1u);
    // A reference, so the frames checked below are read live after each evaluation and not from a
    // copy.
    const TSShapeInstance::DecalObjectInstance& decal = instance->decalObjects[0];
    EXPECT_EQ(decal.target, &instance->meshObjects[0]);
    // The decal takes its node from the mesh object it lies on, which hangs on node 1.
    EXPECT_EQ(decal.node, 1);
    EXPECT_EQ(decal.frame, 3);
    TSAnimThread* thread = instance->newAnimThread();
    instance->assignThreadSequence(thread, 2, 0.25f);
    instance->applyDetailState(0);
    // Position 0.25 is nearer the first of the two keys, so its state 5 shows; 0.75 takes the
    // second, 6. With the thread gone the default 3 returns.
    EXPECT_EQ(decal.frame, 5);
    instance->setThreadPosition(thread, 0.75f);
    instance->applyDetailState(0);
    EXPECT_EQ(decal.frame, 6);
    instance->deleteAnimThread(thread);
    instance->applyDetailState(0);
    EXPECT_EQ(decal.frame, 3);
}

TEST_F(ShapeInstanceTest, ParentsComposeFirstWhateverTheirPlaceInTheFile) {
    // Node 0 hangs on node 2, which hangs on node 1: each adds its own height.
    ShapeDescription shape = skeletonShape();
    // Going through the nodes by index would compose node 0 before its parent 2 is ready. The
    // right order is 1, 2, 0, with heights of 2, then 2 + 0.5, then 2.5 + 1.
    shape.nodes[0].parentIndex = 2;
    shape.nodes[1].parentIndex = -1;
    shape.nodes[2].parentIndex = 1;
    TSShapeInstance* instance = instanceOf(shape);
    ASSERT_NE(instance, nullptr);
    EXPECT_NEAR(translationOf(instance->nodeTransforms[1]).z, 2.0f, 1e-6f);
    EXPECT_NEAR(translationOf(instance->nodeTransforms[2]).z, 2.5f, 1e-6f);
    EXPECT_NEAR(translationOf(instance->nodeTransforms[0]).z, 3.5f, 1e-6f);
}

TEST_F(ShapeInstanceTest, MeshesWithALoadedDetailMapAreMarkedWhenMaterialsLoad) {
    startTextures();
    GBitmap picture(4, 4);
    std::vector<U8> bytes(4096);
    MemStream out(U32(bytes.size()), bytes.data(), false, true);
    ASSERT_TRUE(picture.savePng(out));
    // Only the bytes written, up to out.tell(), go into the file; the rest of the buffer is not
    // picture data.
    writeFile("shapes/grain.png", std::string(bytes.begin(), bytes.begin() + out.tell()));
    struct Case {
        const char* name;
        const char* detailMap;
        S32 maxDetailMapped;
    };
    const Case cases[] = {{"a detail map that loads", "grain.png", 0},
                          {"a detail map without a file", "missing.png", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh shape for each row, because the mark is set on the shape's meshes and would
        // otherwise still be there for the second row.
        ShapeDescription shape = skeletonShape();
        // Index of the detail map in the material list: the entry appended on the next line, after
        // the skeleton's single material.
        shape.materials[0].detailMap = 1;
        shape.materials.push_back({c.detailMap, TSMaterialList::DetailMapOnly});
        TSShapeInstance* instance = instanceOf(shape, true);
        ASSERT_NE(instance, nullptr);
        // The value is a detail index, so 0 means that the first detail has a mapped mesh, and -1
        // that there is none.
        EXPECT_EQ(instance->maxDetailMappedDetail, c.maxDetailMapped);
        const bool marked =
            (instance->meshObjects[0].meshAt(0)->meshType & TSMesh::HasDetailTexture) != 0;
        EXPECT_EQ(marked, c.maxDetailMapped == 0);
        // Shares the shape, and in the first row its marked mesh, yet reports -1: the value is
        // worked out only for an instance that loads materials.
        TSShapeInstance bare(instance->shape);
        EXPECT_EQ(bare.maxDetailMappedDetail, -1);
        EXPECT_TRUE(bare.iflStates.empty());
    }
}
