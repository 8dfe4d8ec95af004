// The object preview on Mesa: slots loaded, mounted and freed, orbit distances scaled by the
// shape's radius, rotation limits, clicks against drags, views turning together, sequences,
// catalogue-item lists and both drawing styles.
#include "guiGLSupport.h"

#include "console/sim.h"
#include "core/resManager.h"
#include "dgl/textureManager.h"
#include "game/shapeBase.h"
#include "game/shapeBaseData.h"
#include "gui/guiObjectView.h"
#include "guiTestColours.h"
#include "sceneGraph/cameraQuery.h"
#include "sceneGraph/sceneGraph.h"
#include "support/capturedLog.h"
#include "content/shapeFiles.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <string>
#include <vector>

namespace {

using ShapeFiles::ShapeDescription;

// The unit cube with the named nodes under its root.
ShapeDescription cubeWithNodes(const std::vector<std::string>& nodes, F32 radius) {
    ShapeDescription shape = ShapeFiles::cubeShape();
    shape.radius = radius;
    // Rotations and translations run parallel to the node list: the root's entries are set here,
    // and each node added below brings one of each.
    shape.defaultRots.assign(1, ShortQuat());
    shape.defaultTrans.assign(1, Point3F(0, 0, 0));
    for (const std::string& name : nodes) {
        shape.nodes.push_back(ShapeFiles::node(ShapeFiles::addName(shape, name), 0));
        shape.defaultRots.push_back(ShortQuat());
        shape.defaultTrans.push_back(Point3F(0, 0, 1));
        // The subshape's node count has to grow with the list, or the added nodes would lie
        // outside its range.
        ++shape.subShapes[0].numNodes;
    }
    return shape;
}

// A shape whose object box the test sets.
class BoxedShape : public ShapeBase {
public:
    using SceneObject::setObjBox;
};

// Fixture with a 320 by 240 canvas and one view, Preview, that starts without a shape; tests that
// need one call setObject with shapes/big.dts, which SetUp writes. Mouse handlers are called
// directly, not through the canvas. Results are read from the view's accessors, from script, from
// the captured log or from a frame's pixels.
class ObjectViewTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        // Registered before the first load, since the resource manager picks the loader by file
        // extension.
        ResManager::get()->setCreateFunction(".dts", constructTSShape);
        // The node order matters: mount1 and mountPoint come one and two places after mount0,
        // which the mount test counts on. The radius of 3 is the factor behind the expected
        // distances, such as 2 radii giving 6.
        writeShape("shapes/big.dts", cubeWithNodes({"mount0", "mount1", "mountPoint"}, 3.0f));
        mCanvas = makeCanvas(320, 240);
        GuiControl* content = makeControl("Content");
        content->resize(Point2I(0, 0), Point2I(320, 240));
        mCanvas->setContent(content);
        mView = makeView("Preview");
        // The callback only counts, so a test resets $clicks before the gesture it judges.
        eval("function Preview::onMouseClick(%this) { $clicks++; } $clicks = 0;");
    }
    void TearDown() override {
        // Drawing made the shapes' shared fog texture; the program releases it at shutdown.
        TSShapeInstance::releaseFogTexture();
        GuiGLTest::TearDown();
    }
    // Content must exist already, as the script adds the new view to it by name.
    GuiObjectView* makeView(const char* name) {
        eval(std::string("new GuiObjectView(") + name +
             ") { extent = \"320 240\"; }; Content.add(" + name + ");");
        auto* view = dynamic_cast<GuiObjectView*>(Sim::lookupObject(name));
        // The ASSERT macros return without a value and so cannot be used in a function that
        // returns one; after a failed lookup the caller gets null.
        EXPECT_NE(view, nullptr);
        return view;
    }
    // The file is on disk before the resource manager is told of it, and both use the same
    // relative path.
    void writeShape(const std::string& path, const ShapeDescription& shape) {
        mFolder.folder().write(path, ShapeFiles::buildShapeFile(shape));
        ResManager::get()->addFile(path.c_str());
    }
    GuiEvent at(S32 x, S32 y) const {
        GuiEvent event;
        event.mousePoint = Point2I(x, y);
        return event;
    }
    // A left-button press at (100, 100), one drag to (100 + dx, 100 + dy) and the release.
    void leftDrag(GuiObjectView* view, S32 dx, S32 dy) {
        view->onMouseDown(at(100, 100));
        view->onMouseDragged(at(100 + dx, 100 + dy));
        view->onMouseUp(at(100 + dx, 100 + dy));
    }
    // Clearing first keeps an earlier frame out of the pixels that are read after rendering.
    WindowPixels frame() {
        clearWindow();
        mCanvas->renderScreen(false);
        return WindowPixels();
    }

    GuiCanvas* mCanvas = nullptr;
    GuiObjectView* mView = nullptr;
};

} // namespace

TEST_F(ObjectViewTest, OrbitDistancesAreMultiplesOfTheRadius) {
    // Without a shape the distance setters do nothing.
    const F32 unset = mView->getOrbitDist();
    eval("Preview.setOrbitDist(2); Preview.setOrbitDistMax(5);");
    EXPECT_EQ(mView->getOrbitDist(), unset);
    eval("Preview.setObject(\"main\", \"shapes/big.dts\", \"\", 0);");
    ASSERT_NE(mView->mainInstance(), nullptr);
    EXPECT_NEAR(mView->getOrbitDist(), 2.4f, 1e-5f); // the default 0.8 of radius 3
    // The limits are one and three radii. The starting 2.4 lies under the lower one, so loading
    // does not hold it, and the maximum of 5 asked for before there was a shape has left no trace.
    EXPECT_EQ(mView->minOrbitDist(), 3.0f);
    EXPECT_EQ(mView->maxOrbitDist(), 9.0f);
    struct Case {
        const char* call;
        F32 target;
    };
    // The cases build on each other, and the results are distances, not multiples. 5 radii would
    // be 15 and are held at 9; 0.5 would be 1.5 and is raised to 3. Lowering the maximum to 1.5
    // radii pulls the standing 6 down to 4.5, and zooming in by 10 from there stops at 3.
    const Case cases[] = {
        {"Preview.setOrbitDist(2);", 6.0f},
        {"Preview.setOrbitDist(5);", 9.0f},
        {"Preview.setOrbitDist(0.5);", 3.0f},
        {"Preview.setOrbitDist(2); Preview.setOrbitDistMax(1.5);", 4.5f},
        {"Preview.zoomBy(-10);", 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        eval(c.call);
        EXPECT_NEAR(std::stof(eval("return Preview.getOrbitDist();")), c.target, 1e-5f);
    }
    // The maximum is raised first because the cases left it at 4.5, below both distances asked for
    // here. The second argument gives the current distance apart from the target: 2.5 radii are
    // 7.5.
    eval("Preview.setOrbitDistMax(3); Preview.setOrbitDist(2, 2.5);");
    EXPECT_NEAR(mView->currentOrbitDist(), 7.5f, 1e-5f);
}

TEST_F(ObjectViewTest, TheCameraKeepsPitchWithinItsLimitsAndYawFree) {
    eval("Preview.setObject(\"main\", \"shapes/big.dts\", \"\", 0); Preview.setFOV(60, 60);");
    CameraQuery query;
    eval("Preview.rotateBy(5, 0, 500);");
    // The rotation is read after queryCamera in both steps, so the limits are shown to hold once a
    // camera has been asked for. The pitch of 5 is cut to 0.8, while the yaw is its starting half
    // turn plus the full 500, neither held nor wrapped.
    ASSERT_TRUE(mView->queryCamera(&query));
    EXPECT_NEAR(mView->rotation().x, 0.8f, 1e-6f);
    EXPECT_NEAR(mView->rotation().z, 3.14159265f + 500.0f, 1e-3f);
    // The lower pitch limit does not mirror the upper one: -0.38 against 0.8.
    eval("Preview.setRotation(-5, 0.5, 0);");
    mView->queryCamera(&query);
    EXPECT_NEAR(mView->rotation().x, -0.38f, 1e-6f);
    EXPECT_EQ(mView->rotation().y, 0.5f); // roll is never held
    EXPECT_EQ(query.nearPlane, 0.1f);
    EXPECT_EQ(query.farPlane, 2100.0f);
    // The field of view is set in degrees and comes back in radians.
    EXPECT_NEAR(query.fov, 60.0f * 3.14159265f / 180.0f, 1e-5f);
    // The camera stands back from the orbit centre along its forward axis.
    Point3F forward, position;
    query.cameraMatrix.getColumn(1, forward);
    query.cameraMatrix.getColumn(3, position);
    const Point3F back = mView->orbitCentre() - position;
    EXPECT_NEAR(back.length(), mView->currentOrbitDist(), 1e-4f);
    // With a forward axis of length one, a dot product equal to the full distance means both
    // directions agree, so the camera looks straight at the orbit centre.
    EXPECT_NEAR(mDot(back, forward), mView->currentOrbitDist(), 1e-4f);
}

TEST_F(ObjectViewTest, AShortPressIsAClickAndALongerOneADrag) {
    struct Case {
        S32 dx, dy;
        bool click;
        F32 yaw;
    };
    // Squared distances 9, 13, 16 and 25 against the threshold 14.
    const Case cases[] = {
        {3, 0, true, 0.0f},
        {2, 3, true, 0.0f},
        {4, 0, false, 0.04f},
        {0, 5, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + " " + std::to_string(c.dy));
        // Each case starts from zero clicks and zero rotation, so the expected angles are the
        // drag's own.
        eval("$clicks = 0; Preview.setRotation(0, 0, 0);");
        leftDrag(mView, c.dx, c.dy);
        EXPECT_EQ(evalInt("return $clicks;"), c.click ? 1 : 0);
        EXPECT_NEAR(mView->rotation().z, c.yaw, 1e-6f);
        // A click leaves the rotation alone, even after a few pixels of movement. A drag counts
        // from the press at 0.01 radians a pixel: 4 across give a yaw of 0.04, 5 down a pitch of
        // 0.05.
        EXPECT_NEAR(mView->rotation().x, c.click ? 0.0f : F32(c.dy) * 0.01f, 1e-6f);
    }
    // A right drag zooms; a refused function neither drags nor clicks.
    eval("Preview.setObject(\"main\", \"shapes/big.dts\", \"\", 0); Preview.setOrbitDist(2, 2);");
    mView->onRightMouseDown(at(100, 100));
    mView->onRightMouseDragged(at(100, 150));
    mView->onRightMouseUp(at(100, 150));
    // Two radii are 6, and the 50 pixels downward add 0.01 each.
    EXPECT_NEAR(mView->getOrbitDist(), 6.5f, 1e-5f);
    // The second flag refuses the left button's rotation. Otherwise the 1-pixel gesture would
    // click and the 30-pixel one would drag.
    eval("Preview.setMouse(true, false); $clicks = 0; Preview.setRotation(0, 0, 0);");
    leftDrag(mView, 1, 0);
    leftDrag(mView, 30, 0);
    EXPECT_EQ(evalInt("return $clicks;"), 0);
    EXPECT_EQ(mView->rotation().z, 0.0f);
}

TEST_F(ObjectViewTest, TheWheelZoomsUnlessItIsLeftToTheParent) {
    eval("Preview.setObject(\"main\", \"shapes/big.dts\", \"\", 0); Preview.setOrbitDist(2, 2);");
    EXPECT_TRUE(mView->onWheelUp(at(10, 10)));
    // A wheel step is 0.1 in distance, not in radii: 6 becomes 5.9, and two steps back make 6.1.
    EXPECT_NEAR(mView->getOrbitDist(), 5.9f, 1e-5f);
    EXPECT_TRUE(mView->onWheelDown(at(10, 10)));
    EXPECT_TRUE(mView->onWheelDown(at(10, 10)));
    EXPECT_NEAR(mView->getOrbitDist(), 6.1f, 1e-5f);
    eval("Preview.consumeMouseWheel = false;");
    mView->onWheelUp(at(10, 10));
    EXPECT_NEAR(mView->getOrbitDist(), 6.1f, 1e-5f);
}

TEST_F(ObjectViewTest, MountsFillTheSlotsAndReplaceByNameOrNode) {
    eval("Preview.setObject(\"main\", \"shapes/big.dts\", \"\", 0);"
         "Preview.mountObject(\"hat\", \"shapes/big.dts\", \"\", \"main\", \"mount0\", 0);");
    // Slot 0 holds the main object, so the first mount lands in slot 1.
    EXPECT_EQ(mView->slot(1).name, "hat");
    // An index into the main shape. The hat is loaded from the same file, so its own mountPoint is
    // found two nodes further on.
    const S32 mount0 = mView->slot(1).parentNode;
    EXPECT_GT(mount0, 0);
    EXPECT_EQ(mView->slot(1).mountNode, mount0 + 2); // its own "mountPoint"
    {
        // The same name at another node replaces it.
        CapturedLog log;
        eval("Preview.mountObject(\"hat\", \"shapes/big.dts\", \"\", \"main\", \"mount1\", 0);");
        EXPECT_EQ(log.containing("Unloading object hat at mount1").size(), 1u);
        // mount1 directly follows mount0 in the node list, and the replacement takes slot 1 again
        // instead of opening slot 2.
        EXPECT_EQ(mView->slot(1).parentNode, mount0 + 1);
        EXPECT_EQ(mView->slot(2).instance, nullptr);
    }
    // A chain fills the remaining 31 slots; the 34th object is refused.
    std::string parent = "hat";
    // Each object is mounted on the one before it, so no two share both parent and node. Main and
    // hat hold two of the 33 slots, and m0 to m30 take the rest.
    for (S32 i = 0; i < 31; ++i) {
        const std::string name = "m" + std::to_string(i);
        eval("Preview.mountObject(\"" + name + "\", \"shapes/big.dts\", \"\", \"" + parent +
             "\", \"mount0\", 0);");
        parent = name;
    }
    for (U32 i = 0; i < GuiObjectView::SlotCount; ++i) {
        EXPECT_NE(mView->slot(i).instance, nullptr) << i;
    }
    CapturedLog log;
    // The name is new, the parent is mounted and its node is free, so the full slots are what
    // refuses this one.
    eval("Preview.mountObject(\"extra\", \"shapes/big.dts\", \"\", \"" + parent +
         "\", \"mount0\", 0);");
    EXPECT_EQ(log.containing("Error: Maximum mountable objects reached. Please unMount an "
                             "object")
                  .size(),
              1u);
    struct Case {
        const char* call;
        const char* message;
    };
    // The slots are still full here, yet the missing node is reported all the same. An empty name
    // makes unMountObject search by node instead.
    const Case failures[] = {
        {"Preview.mountObject(\"x\", \"shapes/big.dts\", \"\", \"main\", \"nowhere\", 0);",
         "Error: Unable to find node nowhere"},
        {"Preview.unMountObject(\"nobody\", \"\");",
         "Error: GuiObjectView - Unable to find object nobody"},
        {"Preview.unMountObject(\"\", \"nowhere\");",
         "Error: GuiObjectView - Unable to find object at nowhere"},
        {"Preview.setSequence(\"nobody\", \"run\", 1);", "Error: Could not find object nobody"},
        {"Preview.setSequence(\"main\", \"run\", 1);", "Error: Could not locate sequence run"},
        {"Preview.loadDSQ(\"main\", \"shapes/none.dsq\");",
         "Error: Unable to open shapes/none.dsq"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.call);
        CapturedLog failure;
        eval(c.call);
        EXPECT_EQ(failure.containing(c.message).size(), 1u);
    }
    // Freed by name and by the main shape's node.
    eval("Preview.unMountObject(\"m30\", \"\"); Preview.unMountObject(\"\", \"mount1\");");
    EXPECT_EQ(mView->slot(1).instance, nullptr); // hat, at mount1
    // This empties the main slot too, and the failed load after it puts nothing there, so the last
    // mount finds no main object.
    eval("Preview.setEmpty();");
    EXPECT_EQ(mView->mainInstance(), nullptr);
    CapturedLog missing;
    eval("Preview.setObject(\"x\", \"shapes/none.dts\", \"\", 0);");
    EXPECT_EQ(missing.containing("Error: Unable to load: shapes/none.dts").size(), 1u);
    CapturedLog noMain;
    eval("Preview.mountObject(\"hat\", \"shapes/big.dts\", \"\", \"main\", \"mount0\", 0);");
    EXPECT_EQ(noMain.containing("Error: Main object not found").size(), 1u);
}

TEST_F(ObjectViewTest, SequencesFromAFileStartOnAnObject) {
    // One two-key sequence "turn" over the skeleton's spine.
    ShapeFiles::SequenceFileDescription file;
    file.nodeNames = {"Bip01 Spine"};
    // Two keys for the one turned node, matching numKeyframes below. Bit 0 of rotationMatters
    // stands for the first entry of nodeNames.
    file.rots = {ShortQuat(), ShortQuat()};
    TSShape::Sequence sequence = ShapeFiles::sequence(-1);
    sequence.numKeyframes = 2;
    sequence.rotationMatters.set(0);
    file.sequenceNames = {"turn"};
    file.sequences = {sequence};
    mFolder.folder().write("shapes/moves.dsq", ShapeFiles::buildSequenceFile(file));
    ResManager::get()->addFile("shapes/moves.dsq");
    // SetUp registers only the .dts loader, so the one for .dsq has to be in place before loadDSQ.
    ResManager::get()->setCreateFunction(".dsq", constructTSSequence);
    writeShape("shapes/skeleton.dts", ShapeFiles::skeletonShape());
    eval("Preview.setObject(\"body\", \"shapes/skeleton.dts\", \"\", 0);");
    // Counted before the load, because the sequences from the file are added to the shape's own
    // list.
    const S32 before = S32(mView->mainInstance()->getShape()->sequences.size());
    CapturedLog log;
    eval("Preview.loadDSQ(\"body\", \"shapes/moves.dsq\");");
    EXPECT_EQ(log.containing("Loading dsq shapes/moves.dsq").size(), 1u);
    EXPECT_GT(S32(mView->mainInstance()->getShape()->sequences.size()), before);
    eval("Preview.setSequence(\"body\", \"turn\", 0.5);");
    const GuiObjectView::Slot& slot = mView->slot(0);
    EXPECT_TRUE(slot.started);
    ASSERT_NE(slot.thread, nullptr);
    // The last argument of setSequence is the rate. The position is still 0, as no frame has been
    // drawn since the start.
    EXPECT_EQ(mView->mainInstance()->threadRate(slot.thread), 0.5f);
    EXPECT_EQ(mView->mainInstance()->threadPosition(slot.thread), 0.0f);
}

TEST_F(ObjectViewTest, SlavesTurnWithTheirMasterButKeepTheirZoom) {
    GuiObjectView* second = makeView("Second");
    GuiObjectView* third = makeView("Third");
    // Second joins twice, and the count of two below shows that it is listed once.
    eval("Preview.setObject(\"main\", \"shapes/big.dts\", \"\", 0); Preview.setRotation(0.1, 0, 2);"
         "Second.makeSlaveOf(Preview); Third.makeSlaveOf(Preview); Second.makeSlaveOf(Preview);");
    EXPECT_EQ(mView->slaveIds().size(), 2u);
    EXPECT_EQ(second->rotation(), Point3F(0.1f, 0, 2)); // taken on joining
    leftDrag(mView, 30, 20);
    EXPECT_EQ(second->rotation(), mView->rotation());
    EXPECT_EQ(third->rotation(), mView->rotation());
    const F32 ownZoom = second->getOrbitDist();
    eval("Preview.zoomBy(1);");
    EXPECT_EQ(second->getOrbitDist(), ownZoom);
    EXPECT_NE(mView->getOrbitDist(), ownZoom);
    // Leaving the master for another; a destroyed slave leaves its master.
    eval("Third.makeSlaveOf(Second);");
    // Joining a new master takes Third off the old one's list, and Second can be a master while it
    // is still a slave of Preview.
    EXPECT_EQ(mView->slaveIds().size(), 1u);
    EXPECT_EQ(second->slaveIds().size(), 1u);
    eval("Third.delete();");
    EXPECT_TRUE(second->slaveIds().empty());
    // A master that is no view is refused after the old master was left.
    CapturedLog log;
    // The canvas is a registered object but no object view, so its type is what gets it refused.
    second->makeSlaveOf(S32(mCanvas->getId()));
    EXPECT_EQ(log.containing("GuiObjectView::makeSlaveOf(): got non GuiObjectView").size(), 1u);
    EXPECT_TRUE(mView->slaveIds().empty());
}

TEST_F(ObjectViewTest, CatalogueItemsAreReadAsBlankSeparatedNumbers) {
    // The doubled blank makes no empty or zero item, and the list is written back with single
    // blanks.
    eval("Preview.setSkus(\"12  7 -3\");");
    EXPECT_EQ(eval("return Preview.getSkus();"), "12 7 -3");
    eval("Preview.setSkus(\"\");");
    EXPECT_EQ(eval("return Preview.getSkus();"), "");
}

TEST_F(ObjectViewTest, BothStylesDrawTheShapeAndLeaveNoLightBehind) {
    // The scene graphs have to exist first, since the lights left over are read from
    // gClientSceneGraph.
    SceneGraph::createGameGraphs();
    eval("Preview.setObject(\"main\", \"shapes/big.dts\", \"\", 0); Preview.setOrbitDist(1.5, "
         "1.5);");
    for (const char* toon : {"true", "false"}) {
        SCOPED_TRACE(toon);
        eval(std::string("Preview.toonShading = ") + toon + ";");
        const WindowPixels pixels = frame();
        // Of the 76800 pixels more than 100 must not be black, which shows that something was
        // drawn without fixing how either style looks.
        EXPECT_GT(320u * 240u - pixels.countOf(Black, RectI(0, 0, 320, 240)), 100u);
        Vector<LightDescription*> left;
        gClientSceneGraph->getLightManager()->getLights(left);
        EXPECT_TRUE(left.empty());
        // Checked after both styles, as the instance must not keep toon drawing on once the view
        // has finished with it.
        EXPECT_FALSE(mView->mainInstance()->toonEnabled);
    }
    SceneGraph::deleteGameGraphs();
}

TEST_F(ObjectViewTest, TheDrawingDetailStaysWithinTheShapesDetails) {
    // Without a shape only the floor holds.
    EXPECT_EQ(evalInt("return Preview.changeDetailLevel(3);"), 3);
    eval("Preview.setObject(\"main\", \"shapes/big.dts\", \"\", 0);");
    const S32 last = mView->mainInstance()->detailCount() - 1;
    struct Case {
        S32 delta;
        S32 detail;
    };
    // The deltas add up from case to case, and a delta of 0 just reads the level. The first case
    // expects 0 although the level was 3 before the shape was set. The min covers a shape with a
    // single detail, where last is 0.
    const Case cases[] = {{0, 0}, {1, std::min(1, last)}, {5, last}, {-9, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        EXPECT_EQ(evalInt("return Preview.changeDetailLevel(" + std::to_string(c.delta) + ");"),
                  c.detail);
    }
}

TEST_F(ObjectViewTest, AnAttachedShapeIsDrawnAndSetsTheDistances) {
    auto* data = new ShapeBaseData;
    data->shapeFile = internString("shapes/big.dts");
    // The data block has its id and its loaded shape before setDataBlock gives it to the object
    // below.
    ASSERT_TRUE(data->assignDataBlockId() && data->addToSim());
    char error[256] = {};
    ASSERT_TRUE(data->preloadResources(false, error, sizeof(error))) << error;
    auto* shape = new BoxedShape;
    shape->setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(shape->setDataBlock(data));
    ASSERT_TRUE(shape->addToSim());
    ASSERT_NE(shape->getShapeInstance(), nullptr);
    shape->setObjBox(Box3F(Point3F(-1, -1, 0), Point3F(1, 1, 4)));
    shape->setScale(Point3F(2, 2, 2));

    eval("Preview.setSimObject(" + std::to_string(shape->getId()) + ");");
    EXPECT_EQ(mView->drawnInstance(), shape->getShapeInstance());
    // The limits follow the radius of 3 in the shape file; the object's scale of 2 does not enter
    // into them.
    EXPECT_EQ(mView->minOrbitDist(), 3.0f);
    EXPECT_EQ(mView->maxOrbitDist(), 9.0f);
    eval("Preview.setOrbitDist(2);");
    EXPECT_EQ(mView->getOrbitDist(), 6.0f);
    // The box centre (0, 0, 2), scaled by 2, lands on the origin.
    Point3F offset;
    mView->objectTransform().getColumn(3, offset);
    EXPECT_EQ(offset, Point3F(0, 0, -4));
    EXPECT_EQ(mView->objectTransform()(0, 0), 2.0f);

    // The instance belongs to the shape object, so the view must let go of it when that object is
    // deleted.
    shape->deleteSelf();
    EXPECT_EQ(mView->drawnInstance(), nullptr);
    // Deleted only after the shape that uses it.
    data->deleteSelf();
}
