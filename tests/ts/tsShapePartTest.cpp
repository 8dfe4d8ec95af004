// Tests of shape parts: how breakShape groups a node tree's objects by the shatter and break
// probabilities, the parts' bounds and polygon counts, their detail choice, and their
// drawing on Mesa (only their own objects, with decals and the separate fog pass).
#include "shapeRenderSupport.h"

#include "platform/glCapabilities.h"
#include "testColors.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapePart.h"

#include <algorithm>
#include <memory>
#include <set>

using namespace ShapeFiles;

namespace {

// A quad of side 2 in the x-z plane about (x, 0, z), facing the camera at -y: 2 triangles.
Mesh quadAt(F32 x, F32 z, U32 material) {
    // Seen from -y both triangles run clockwise, bottom left to top right to bottom right in the
    // first one. Keep the two in the same winding when changing the indices, or half the quad
    // faces the other way.
    return triangleMesh(
        {{x - 1, 0, z - 1}, {x + 1, 0, z - 1}, {x + 1, 0, z + 1}, {x - 1, 0, z + 1}},
        {0, 2, 1, 0, 3, 2}, material);
}

// Object indices of the tree shape.
enum TreeObject : S32 { Body = 0, Upper = 1, Lower = 2, Foot = 3, Finger = 4 };

// Nodes root, arm (on root, at (2, 0, 0)), leg (on root, at (0, 0, -2)) and hand (on arm,
// at (0, 0, 1)); objects body on root, upper and lower on arm, foot on leg, finger on hand,
// each a quad about its node's origin except lower, which lies at x = 10 of the arm.
ShapeDescription treeShape() {
    ShapeDescription shape;
    shape.bounds = Box3F(Point3F(-12, -1, -4), Point3F(12, 1, 4));
    shape.radius = 12.0f;
    const S32 root = addName(shape, "root");
    const S32 arm = addName(shape, "arm");
    const S32 leg = addName(shape, "leg");
    const S32 hand = addName(shape, "hand");
    // The second argument is the parent's node index, -1 for the root. The list order fixes the
    // node indices that nodeOf below refers to: root 0, arm 1, leg 2, hand 3.
    shape.nodes = {node(root, -1), node(arm, 0), node(leg, 0), node(hand, 1)};
    shape.defaultRots.assign(4, ShortQuat());
    // Translations are relative to the parent. The hand's (0, 0, 1) on the arm's (2, 0, 0) puts
    // the finger's origin at (2, 0, 1) in shape space, which the bounds test relies on.
    shape.defaultTrans = {{0, 0, 0}, {2, 0, 0}, {0, 0, -2}, {0, 0, 1}};
    const char* names[] = {"body", "upper", "lower", "foot", "finger"};
    // Upper and lower share node 1 on purpose: it is the one node with two objects, so it alone
    // tells a break by node from a shatter into single objects.
    const S32 nodeOf[] = {0, 1, 1, 2, 3};
    for (S32 i = 0; i < 5; ++i) {
        // Object i owns the single mesh i, so the names, states and meshes must be pushed in the
        // order of TreeObject.
        shape.objects.push_back(object(addName(shape, names[i]), 1, i, nodeOf[i]));
        shape.objectStates.push_back({1.0f, 0, 0});
        shape.meshes.push_back(quadAt(i == Lower ? 10.0f : 0.0f, 0.0f, 0));
    }
    // The one subshape covers all four nodes and all five objects and has no decals. The counts
    // have to grow with the lists above.
    shape.subShapes.push_back({0, 0, 0, 4, 5, 0});
    shape.details.push_back(detail(addName(shape, "detail32"), 0, 0, 32.0f));
    shape.materials.push_back({"red.png"});
    return shape;
}

// Each part as the set of its objects' indices, all parts in a set.
std::set<std::set<S32>> groupsOf(const TSShapeInstance& instance, const Vector<ShapePart*>& parts) {
    // Sets of sets make the comparison independent of the order in which breakShape lists the
    // parts and of the order of objects within a part.
    std::set<std::set<S32>> groups;
    for (const ShapePart* part : parts) {
        std::set<S32> objects;
        for (const TSShapeInstance::MeshObjectInstance* object : part->meshObjects) {
            // A part holds pointers into the instance's own meshObjects array, so subtracting the
            // start of the array gives back the object's index. This works only with the instance
            // that the parts were made from.
            objects.insert(S32(object - instance.meshObjects.data()));
        }
        groups.insert(objects);
    }
    return groups;
}

// The list of a breakShape call, deleting its parts.
struct PartList {
    // breakShape hands over parts that its caller must delete. Doing that in the destructor also
    // covers a test that returns early from a failed ASSERT.
    Vector<ShapePart*> parts;
    ~PartList() {
        for (ShapePart* part : parts) {
            delete part;
        }
    }
};

} // namespace

class ShapePartTest : public ShapeInstanceTest {};

// Only probabilities of exactly 0 and 1 are used, so the expected groups do not depend on any
// random draw. Each row gives the two arrays, the depth and the resulting groups.
TEST_F(ShapePartTest, ProbabilitiesDecideHowTheTreeBreaks) {
    const F32 zero[] = {0.0f, 0.0f};
    const F32 one[] = {1.0f, 1.0f};
    // The arrays are indexed by level of the break. At depth 2 the first level reads 0 and the
    // next one reads 1; at depth 1 the second entry plays no part, so the tree stays whole.
    const F32 zeroThenOne[] = {0.0f, 1.0f};
    struct Case {
        const char* name;
        const F32* shatter;
        const F32* breakProbs;
        S32 depth;
        std::set<std::set<S32>> groups;
    };
    // The two possible full splits differ only in the arm: Upper and Lower are apart when objects
    // shatter and together when the tree merely breaks at its nodes. Leaving out the shatter array
    // shatters everything, while leaving out just the break array breaks at every node.
    const std::set<std::set<S32>> eachObject = {{Body}, {Upper}, {Lower}, {Foot}, {Finger}};
    const std::set<std::set<S32>> eachNode = {{Body}, {Upper, Lower}, {Foot}, {Finger}};
    const Case cases[] = {
        {"no probabilities", nullptr, nullptr, 1, eachObject},
        {"break only still shatters", nullptr, zero, 2, eachObject},
        {"always shatter", one, zero, 1, eachObject},
        {"never shatter, never break", zero, zero, 1, {{Body, Upper, Lower, Foot, Finger}}},
        {"never shatter, always break", zero, one, 1, eachNode},
        {"never shatter, no break given", zero, nullptr, 1, eachNode},
        {"children shatter one level down", zeroThenOne, zero, 2, eachObject},
        {"children break one level down", zero, zeroThenOne, 2, eachNode},
        {"depth 1 keeps the first level",
         zeroThenOne,
         zero,
         1,
         {{Body, Upper, Lower, Foot, Finger}}},
    };
    // One instance serves all the cases, so breaking it must not change what a later break finds
    // in it.
    TSShapeInstance* instance = instanceOf(treeShape());
    ASSERT_NE(instance, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list has to be new for each case because breakShape appends; a shared one would mix
        // in the groups of earlier rows.
        PartList list;
        ShapePart::breakShape(instance, 0, list.parts, c.shatter, c.breakProbs, c.depth);
        EXPECT_EQ(groupsOf(*instance, list.parts), c.groups);
        for (const ShapePart* part : list.parts) {
            EXPECT_EQ(part->sourceInstance, instance);
            // A new part has no detail chosen yet. The -1 stays until selectDetail is called, and
            // renderCurrent draws nothing before that.
            EXPECT_EQ(part->currentDetail, -1);
            EXPECT_FLOAT_EQ(part->intraDetail, 1.0f);
        }
    }
}

TEST_F(ShapePartTest, HiddenObjectsMakeNoPartsAndEmptyPartsAreDropped) {
    ShapeDescription shape = treeShape();
    // A visibility of 0.005 is above zero but must still count as hidden, so the limit is a small
    // positive number and not zero itself.
    shape.objectStates[Foot].vis = 0.005f; // the leg's only object
    shape.objectStates[Lower].vis = 0.0f;
    TSShapeInstance* instance = instanceOf(shape);
    ASSERT_NE(instance, nullptr);
    const F32 zero[] = {0.0f};
    const F32 one[] = {1.0f};
    PartList each;
    ShapePart::breakShape(instance, 0, each.parts, nullptr, nullptr, 1);
    EXPECT_EQ(groupsOf(*instance, each.parts),
              (std::set<std::set<S32>>{{Body}, {Upper}, {Finger}}));
    // Broken by node, the leg would give a part with no objects, since Foot is hidden; that part
    // must not reach the list. The arm keeps its part with Upper alone, so both ways of breaking
    // end in the same three groups.
    PartList byNode;
    ShapePart::breakShape(instance, 0, byNode.parts, zero, one, 1);
    EXPECT_EQ(groupsOf(*instance, byNode.parts),
              (std::set<std::set<S32>>{{Body}, {Upper}, {Finger}}));
}

TEST_F(ShapePartTest, BreakingAppendsToTheListAndRefusesABadSubshape) {
    TSShapeInstance* instance = instanceOf(treeShape());
    ASSERT_NE(instance, nullptr);
    PartList list;
    ShapePart::breakShape(instance, 0, list.parts, nullptr, nullptr, 1);
    // Kept to show at the end that later calls leave the earlier entries of the list in place.
    ShapePart* first = list.parts[0];
    // The shape has only subshape 0, so 1 is the first index past the end and -1 the nearest one
    // below the range. Both calls, and the one without an instance, must leave the list as it was.
    for (S32 subShape : {1, -1}) {
        ShapePart::breakShape(instance, subShape, list.parts, nullptr, nullptr, 1);
    }
    ShapePart::breakShape(nullptr, 0, list.parts, nullptr, nullptr, 1);
    ASSERT_EQ(list.parts.size(), 5u);
    ShapePart::breakShape(instance, 0, list.parts, nullptr, nullptr, 1);
    // The same instance can be broken again: five new parts follow the five already there.
    EXPECT_EQ(list.parts.size(), 10u);
    EXPECT_EQ(list.parts[0], first);
}

TEST_F(ShapePartTest, BoundsFollowTheNodeTransformsAndSkipObjectsWithoutMeshes) {
    ShapeDescription shape = treeShape();
    // Lower keeps its place in the arm's part but has no mesh: it must not pull the box to
    // the origin.
    shape.objects[Lower].numMeshes = 0;
    TSShapeInstance* instance = instanceOf(shape);
    ASSERT_NE(instance, nullptr);
    const F32 zero[] = {0.0f};
    const F32 one[] = {1.0f};
    PartList list;
    ShapePart::breakShape(instance, 0, list.parts, zero, one, 1);
    // With a shatter chance of 0 and a break chance of 1 there is one part for each of the four
    // nodes, so Lower's missing mesh does not cost the arm its part.
    ASSERT_EQ(list.parts.size(), 4u);
    struct Case {
        // The object that comes first in the part, by which the part is found below.
        S32 object;
        Box3F box;
    };
    // Each box is the quad's reach of 1 in x and z moved by its node's place in the shape. For
    // Foot the leg's z of -2 gives -3 to -1; for Finger the arm and the hand add up to (2, 0, 1),
    // which gives x from 1 to 3 and z from 0 to 2.
    const Case cases[] = {
        {Body, Box3F(Point3F(-1, 0, -1), Point3F(1, 0, 1))},
        {Upper, Box3F(Point3F(1, 0, -1), Point3F(3, 0, 1))},
        {Foot, Box3F(Point3F(-1, 0, -3), Point3F(1, 0, -1))},
        {Finger, Box3F(Point3F(1, 0, 0), Point3F(3, 0, 2))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        const auto found = std::find_if(list.parts.begin(), list.parts.end(), [&](ShapePart* p) {
            return p->meshObjects[0] == &instance->meshObjects[U32(c.object)];
        });
        ASSERT_NE(found, list.parts.end());
        const ShapePart& part = **found;
        EXPECT_EQ(part.bounds, c.box);
        EXPECT_EQ(part.center, c.box.center());
        // The radius is half the box's diagonal, measured from its centre to a corner: here (1, 0,
        // 1) for each box, so about 1.414.
        EXPECT_FLOAT_EQ(part.radius, (c.box.max - c.box.center()).length());
    }
    EXPECT_EQ(gTSRenderState.nodeTransforms, nullptr); // computing the bounds ends the render
}

TEST_F(ShapePartTest, PolyCountsCoverTheVisibleDetailsOnly) {
    struct Case {
        S32 smallestVisible;
        S32 detail;
        S32 triangles;
    };
    // The cube's details hold 12 and 2 triangles.
    const Case cases[] = {{1, 0, 12}, {1, 1, 2}, {1, 2, 0}, {1, -1, 0}, {0, 0, 12}, {0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.smallestVisible << " " << c.detail);
        ShapeDescription shape = cubeShape();
        // The limit is set in the description, before the shape is loaded and the instance and its
        // part are made from it.
        shape.smallestVisibleDL = c.smallestVisible;
        TSShapeInstance* instance = instanceOf(shape);
        ASSERT_NE(instance, nullptr);
        PartList list;
        ShapePart::breakShape(instance, 0, list.parts, nullptr, nullptr, 1);
        ASSERT_EQ(list.parts.size(), 1u);
        EXPECT_EQ(list.parts[0]->polyCount(c.detail), c.triangles);
    }
}

TEST_F(ShapePartTest, AddedObjectBringsTheDecalsLyingOnIt) {
    ShapeDescription shape = cubeShape();
    // The cube is cut down to one detail. The object's mesh count, the mesh list, the detail list
    // and the smallest visible detail must be reduced together to stay consistent.
    shape.objects[0].numMeshes = 1;
    shape.meshes.resize(1);
    shape.details.resize(1);
    shape.smallestVisibleDL = 0;
    for (const char* name : {"badge", "stripe"}) {
        TSShape::Decal decal;
        decal.nameIndex = addName(shape, name);
        // The decals have no meshes, because the test is only about the link through objectIndex
        // that ties both of them to object 0.
        decal.numMeshes = 0;
        decal.startMeshIndex = 0;
        decal.objectIndex = 0;
        decal.nextSibling = -1;
        shape.decals.push_back(decal);
        shape.decalStates.push_back(0);
    }
    // The subshape must count the decals too; its first decal is 0, so the two pushed above are
    // its own.
    shape.subShapes[0].numDecals = 2;
    TSShapeInstance* instance = instanceOf(shape);
    ASSERT_NE(instance, nullptr);
    ShapePart part(instance);
    part.addObject(0);
    ASSERT_EQ(part.meshObjects.size(), 1u);
    ASSERT_EQ(part.decalObjects.size(), 2u);
    EXPECT_EQ(part.decalObjects[0], &instance->decalObjects[0]);
    EXPECT_EQ(part.decalObjects[1], &instance->decalObjects[1]);
    // This changes the instance, not the shape. addObject looks at the visibility at the time of
    // the call, so a part filled now gets neither the object nor its decals.
    instance->meshObjects[0].visibility = 0.0f;
    ShapePart hidden(instance);
    hidden.addObject(0);
    EXPECT_TRUE(hidden.meshObjects.empty());
    EXPECT_TRUE(hidden.decalObjects.empty());
}

namespace {

// Two quads beside each other facing the camera: "left" about x = -2.5 in red, "right"
// about x = 2.5 in blue, both on the root node; details of 12 and 2 pixels.
ShapeDescription pairShape() {
    ShapeDescription shape;
    shape.bounds = Box3F(Point3F(-4, 0, -1), Point3F(4, 0, 1));
    shape.radius = 4.0f;
    shape.nodes = {node(addName(shape, "root"), -1)};
    // The object arguments give the number of meshes and the first mesh: left has meshes 0 and 1,
    // right has 2 and 3. Detail d of an object is the mesh at its first index plus d.
    shape.objects = {object(addName(shape, "left"), 2, 0, 0),
                     object(addName(shape, "right"), 2, 2, 0)};
    shape.objectStates = {{1.0f, 0, 0}, {1.0f, 0, 0}};
    // Both details of an object use the same quad, so a part must look the same whichever of the
    // two is drawn.
    shape.meshes = {quadAt(-2.5f, 0, 0), quadAt(-2.5f, 0, 0), quadAt(2.5f, 0, 1),
                    quadAt(2.5f, 0, 1)};
    shape.subShapes.push_back({0, 0, 0, 1, 2, 0});
    shape.details = {detail(addName(shape, "detail12"), 0, 0, 12.0f),
                     detail(addName(shape, "detail2"), 0, 1, 2.0f)};
    shape.smallestVisibleDL = 1;
    shape.materials = {{"red.png"}, {"blue.png"}};
    return shape;
}

} // namespace

class ShapePartDrawTest : public ShapeRenderTest {
protected:
    void SetUp() override {
        ShapeRenderTest::SetUp();
        writePicture("red.png", Red);
        writePicture("blue.png", Blue);
        gTSRenderState.fogOn = false;
    }
    void TearDown() override {
        // These switches are static or global and would otherwise carry over into the next test,
        // so they are turned off before the base class tears down.
        TSShapeInstance::decalsEnabled = false;
        gTSRenderState.fogOn = false;
        ShapeRenderTest::TearDown();
    }

    static ColorI pixelAt(S32 x, S32 y) {
        glFinish();
        U8 rgba[4] = {0, 0, 0, 0};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return ColorI(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    // Columns of the quads' middles: x = -2.5 and 2.5 at distance 5 over a half-width of 1.
    static constexpr S32 LeftColumn = Width / 2 - Width / 4;
    static constexpr S32 RightColumn = Width / 2 + Width / 4;
};

TEST_F(ShapePartDrawTest, PartDrawsOnlyItsOwnObjects) {
    TSShapeInstance* instance = instanceOf(pairShape(), true);
    ASSERT_NE(instance, nullptr);
    PartList list;
    ShapePart::breakShape(instance, 0, list.parts, nullptr, nullptr, 1);
    ASSERT_EQ(list.parts.size(), 2u);
    for (ShapePart* part : list.parts) {
        // The side is read from the part's object and not from its place in the list, so the test
        // does not rely on the order of the parts.
        const bool left = part->meshObjects[0] == &instance->meshObjects[0];
        SCOPED_TRACE(left ? "left" : "right");
        for (S32 detail : {0, 1}) {
            beginFrame();
            part->render(detail, nullptr);
            EXPECT_TRUE(nearColor(pixelAt(LeftColumn, Height / 2), left ? Red : ColorI(0, 0, 0)));
            EXPECT_TRUE(nearColor(pixelAt(RightColumn, Height / 2), left ? ColorI(0, 0, 0) : Blue));
        }
        // This needs a cleared frame, as the loop above has just drawn the same part; without it
        // the old picture would pass for output of renderCurrent.
        beginFrame();
        part->renderCurrent(nullptr); // detail -1 after breaking: nothing
        EXPECT_TRUE(nearColor(pixelAt(LeftColumn, Height / 2), ColorI(0, 0, 0)));
        EXPECT_TRUE(nearColor(pixelAt(RightColumn, Height / 2), ColorI(0, 0, 0)));
    }
    EXPECT_EQ(gTSRenderState.nodeTransforms, nullptr);
}

TEST_F(ShapePartDrawTest, DetailChoiceIsTheSourceInstancesForTheDistance) {
    TSShapeInstance* instance = instanceOf(pairShape(), true);
    ASSERT_NE(instance, nullptr);
    PartList list;
    ShapePart::breakShape(instance, 0, list.parts, nullptr, nullptr, 1);
    ASSERT_FALSE(list.parts.empty());
    ShapePart& part = *list.parts[0];
    beginFrame();
    // Neither a detail index nor the -1 for no detail, so the first comparison with the previous
    // choice holds whatever is chosen.
    S32 previous = -2;
    for (F32 distance : {1.0f, 1000.0f}) {
        SCOPED_TRACE(distance);
        const S32 chosen = part.selectDetail(distance);
        // The choice is made through the source instance, so its current detail and fraction are
        // changed by the call as well and must agree with what the part has stored.
        EXPECT_EQ(chosen, instance->currentDetailIndex());
        EXPECT_EQ(part.currentDetail, chosen);
        EXPECT_FLOAT_EQ(part.intraDetail, instance->currentDetailFraction());
        EXPECT_NE(chosen, previous);
        previous = chosen;
    }
    // At distance 1000 the smallest visible detail is still chosen rather than none, and the check
    // in the loop shows that distance 1 gave a different one.
    EXPECT_EQ(part.currentDetail, 1);
}

TEST_F(ShapePartDrawTest, DecalsDrawOverThePart) {
    ShapeDescription shape = decalCube();
    TSShapeInstance* instance = instanceOf(shape, true);
    ASSERT_NE(instance, nullptr);
    PartList list;
    ShapePart::breakShape(instance, 0, list.parts, nullptr, nullptr, 1);
    ASSERT_EQ(list.parts.size(), 1u);
    // Nothing adds the decal by hand: breakShape brings it along with the object it lies on.
    ASSERT_EQ(list.parts[0]->decalObjects.size(), 1u);
    beginFrame();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(0x0201); // GL_LESS: only the polygon offset lets the decal through
    // Depths left from earlier drawing could reject the face itself, so the buffer is cleared
    // before the part is drawn.
    glClear(GL_DEPTH_BUFFER_BIT);
    list.parts[0]->render(0, nullptr);
    glDisable(GL_DEPTH_TEST);
    // The decal's blue covers the red face.
    const ColorI seen = centre();
    EXPECT_LT(seen.red, 30) << S32(seen.red) << "," << S32(seen.green) << "," << S32(seen.blue);
    EXPECT_GT(seen.blue, 100);
}

TEST_F(ShapePartDrawTest, SeparateFogPassTintsThePartAndRestoresTheState) {
    TSShapeInstance* instance = instanceOf(pairShape(), true);
    ASSERT_NE(instance, nullptr);
    PartList list;
    ShapePart::breakShape(instance, 0, list.parts, nullptr, nullptr, 1);
    ShapePart* left = nullptr;
    for (ShapePart* part : list.parts) {
        if (part->meshObjects[0] == &instance->meshObjects[0]) {
            left = part;
        }
    }
    ASSERT_NE(left, nullptr);
    TSShapeInstance::prepareFogTexture(0.5f, ColorF(0.0f, 1.0f, 0.0f));
    // The capabilities are global, so a copy is kept and put back right after drawing. Without
    // multitexture the fog cannot share a pass with the surface and takes the separate one.
    const GLCapabilities saved = gGLCapabilities;
    gGLCapabilities.multitextureSupported = false;
    beginFrame();
    glEnable(GL_DEPTH_TEST);
    // The fog pass draws the same triangles again at the same depth. It needs less-or-equal here,
    // as a strict less would reject every fog pixel.
    glDepthFunc(GL_LEQUAL);
    glClear(GL_DEPTH_BUFFER_BIT);
    left->render(0, nullptr);
    glDisable(GL_DEPTH_TEST);
    gGLCapabilities = saved;
    EXPECT_EQ(gTSRenderState.fogMode, TSRenderState::FogMultiPass);
    // Fog of 0.5 mixes half of the red quad with half of the green fog: 255 * 0.5 is about 128 in
    // red and in green, with no blue. The tolerance of 8 allows for rounding in the texture and
    // the blending.
    EXPECT_TRUE(nearColor(pixelAt(LeftColumn, Height / 2), ColorI(128, 127, 0), 8));
    // The extra pass has to blend over the surface, so it must switch blending off again when it
    // is done.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}
