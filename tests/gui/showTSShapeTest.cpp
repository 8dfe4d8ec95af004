// The shape viewer's shapes on Mesa: loading beside the shape's script, placing ahead of the
// camera and on the ground, threads by index, sequence selection and transitions, sequence
// files added through shape constructors, the frame's movement of shape and camera, the
// dialog's lists and sliders, and the view drawing the shape lit by the sliders.
#include "guiGLSupport.h"

#include "console/sim.h"
#include "console/simGroup.h"
#include "console/simSet.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/materialList.h"
#include "dgl/textureManager.h"
#include "gui/guiTextCtrl.h"
#include "gui/guiTextListCtrl.h"
#include "gui/shapeViewer.h"
#include "gui/showTSShape.h"
#include "platform/platformTime.h"
#include "sceneGraph/sceneEnvironment.h"
#include "sceneGraph/sceneGraph.h"
#include "support/capturedLog.h"
#include "content/shapeFiles.h"
#include "support/pointNear.h"
#include "ts/tsAnimThread.h"
#include "ts/tsShape.h"
#include "ts/tsShapeConstructor.h"
#include "ts/tsShapeInstance.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using ShapeFiles::ShapeDescription;

// The skeleton with a third sequence "nod" that blends (flag 8).
ShapeDescription skeletonWithBlend() {
    ShapeDescription shape = ShapeFiles::skeletonShape();
    TSShape::Sequence nod = shape.sequences.back();
    nod.nameIndex = ShapeFiles::addName(shape, "nod");
    nod.flags |= TSShape::SeqBlend;
    shape.sequences.push_back(nod);
    return shape;
}

// Two-key sequences over the skeleton's spine, or over a node it lacks: one "turn", or
// count of them named "m0", "m1", ...
std::string turnFile(const char* node = "Bip01 Spine", U32 count = 0) {
    ShapeFiles::SequenceFileDescription file;
    file.nodeNames = {node};
    file.rots = {ShortQuat(), ShortQuat()};
    TSShape::Sequence sequence = ShapeFiles::sequence(-1);
    sequence.numKeyframes = 2;
    sequence.rotationMatters.set(0);
    for (U32 i = 0; i < (count ? count : 1); ++i) {
        file.sequenceNames.push_back(count ? "m" + std::to_string(i) : "turn");
        file.sequences.push_back(sequence);
    }
    return ShapeFiles::buildSequenceFile(file);
}

// Flat ground at a height, as the client scene's terrain.
class FlatGround : public SceneObject, public SceneTerrain {
public:
    explicit FlatGround(F32 height) : mHeight(height) { setTypeMask(TerrainObjectType); }
    void heightRange(U16& minimum, U16& maximum) const override {
        minimum = maximum = U16(mHeight * 32.0f);
    }
    bool heightBelow(const Point3F&, F32& height) const override {
        height = mHeight;
        return true;
    }
    bool segmentHitsTerrain(const Point3F&, const Point3F&) const override { return false; }

private:
    F32 mHeight;
};

Point3F positionOf(const ShowTSShape* shape) {
    Point3F at;
    shape->objectTransform().getColumn(3, at);
    return at;
}

std::vector<std::string> rowsOf(const char* listName) {
    std::vector<std::string> rows;
    if (auto* list = dynamic_cast<GuiTextListCtrl*>(Sim::lookupObject(listName))) {
        for (U32 i = 0; i < list->rowCount(); ++i) {
            rows.push_back(list->entryAt(i).text);
        }
    }
    return rows;
}

std::string textOf(const char* name) {
    auto* control = dynamic_cast<GuiTextCtrl*>(Sim::lookupObject(name));
    return control ? control->getText() : "<none>";
}

S32 brightness(const ColorI& color) {
    return S32(color.red) + S32(color.green) + S32(color.blue);
}

class ShowShapeTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        SceneGraph::createGameGraphs();
        registerShapeViewerVariables();
        shapeViewerCamera() = ShapeViewerCamera();
        shapeViewerScene() = ShapeViewerScene();
        ResManager::get()->setCreateFunction(".dts", constructTSShape);
        ResManager::get()->setCreateFunction(".dsq", constructTSSequence);
        write("shapes/cube.dts", ShapeFiles::buildShapeFile(ShapeFiles::cubeShape()));
        write("shapes/skeleton.dts", ShapeFiles::buildShapeFile(skeletonWithBlend()));
        write("shapes/turn.dsq", turnFile());
        write("shapes/tail.dsq", turnFile("tail"));
        write("shapes/many.dsq", turnFile("Bip01 Spine", 13));
    }
    void TearDown() override {
        if (SimSet* set = dynamic_cast<SimSet*>(Sim::lookupObject("showSet"))) {
            while (!set->empty()) {
                set->at(set->size() - 1)->deleteSelf();
            }
            set->deleteSelf();
        }
        // Constructors hold their shapes; they go before the resource manager.
        Vector<SimObject*> constructors;
        for (SimObject* member : *Sim::rootGroup()) {
            if (dynamic_cast<TSShapeConstructor*>(member)) {
                constructors.pushBack(member);
            }
        }
        for (SimObject* constructor : constructors) {
            constructor->deleteSelf();
        }
        if (mGround) {
            gClientSceneGraph->detachObject(mGround.get());
            mGround.reset();
        }
        SceneGraph::deleteGameGraphs();
        shapeViewerCamera() = ShapeViewerCamera();
        shapeViewerScene() = ShapeViewerScene();
        eval("$showForwardAction = $showBackwardAction = $showUpAction = $showDownAction = 0;"
             "$showLeftAction = $showRightAction = 0; $showMovementSpeed = 1;"
             "$showTransition = \"\"; $showAutoDetail = \"\";");
        TSShapeInstance::releaseFogTexture();
        MaterialList::destroyEnvironmentMaps();
        GuiGLTest::TearDown();
    }
    void write(const std::string& path, const std::string& bytes) {
        mFolder.folder().write(path, bytes);
        ResManager::get()->addFile(path.c_str());
    }
    ShowTSShape* load(const char* path) {
        eval(std::string("showShapeLoad(\"") + path + "\");");
        return currentShowShape();
    }
    // The view, then the dialog's lists, sliders and texts, asleep in "GuiGroup".
    void makeDialog() {
        makeView();
        makeControl("threadList", "GuiTextListCtrl")->resize(Point2I(0, 0), Point2I(80, 100));
        makeControl("sequenceList", "GuiTextListCtrl")->resize(Point2I(0, 0), Point2I(120, 100));
        writeTestFont();
        eval("new GuiControlProfile(ShowLook) { fontType = \"Test\"; fontSize = 12; };");
        for (const char* name :
             {"showScaleValue", "showDetailInfoText1", "showDetailInfoText2", "transitionSignal"}) {
            eval(std::string("new GuiTextCtrl(") + name + ") { profile = ShowLook; };");
        }
        for (const char* name : {"showDetailSlider", "transitionPosition", "emapAlpha", "ambR",
                                 "ambG", "ambB", "diffR", "diffG", "diffB"}) {
            makeControl(name, "GuiSliderCtrl");
        }
    }
    // A canvas of 320 x 240 filled by a ShowTSCtrl, with an awake "threadPosition" slider.
    void makeView() {
        mCanvas = makeCanvas(320, 240);
        GuiControl* content = makeControl("Content");
        content->resize(Point2I(0, 0), Point2I(320, 240));
        GuiControl* view = makeControl("ShowView", "ShowTSCtrl");
        content->addObject(view);
        view->resize(Point2I(0, 0), Point2I(320, 240));
        GuiControl* position = makeControl("threadPosition", "GuiSliderCtrl");
        content->addObject(position);
        position->resize(Point2I(0, 230), Point2I(10, 10));
        mCanvas->setContent(content);
    }
    WindowPixels frame(U32 elapsedMs = 0) {
        advanceAccumulatedTime(elapsedMs);
        clearWindow();
        mCanvas->renderScreen(false);
        return WindowPixels();
    }
    static void select(const char* listName, S32 row) {
        dynamic_cast<GuiTextListCtrl*>(Sim::lookupObject(listName))->setSelectedCell(0, row);
    }
    static F32 field(const char* object, const char* name) {
        return std::stof(Sim::lookupObject(object)->getFieldByName(internString(name), nullptr));
    }
    static void setField(const char* object, const char* name, const char* value) {
        Sim::lookupObject(object)->setFieldByName(internString(name), nullptr, value);
    }

    GuiCanvas* mCanvas = nullptr;
    std::unique_ptr<FlatGround> mGround;
};

} // namespace

TEST_F(ShowShapeTest, LoadingRunsTheShapesScriptAndPlacesItAheadOfTheCamera) {
    // The script beside the shape declares a constructor that names a fourth sequence.
    write("shapes/skeleton.cs", "$skeletonScriptRan = 1;\n"
                                "new TSShapeConstructor() { baseShape = \"shapes/skeleton.dts\";"
                                " sequence0 = \"shapes/turn.dsq turnAround\"; };\n");
    makeDialog();
    ShowTSShape* shape = load("shapes/skeleton.dts");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(eval("return $skeletonScriptRan;"), "1");
    EXPECT_EQ(rowsOf("sequenceList"),
              (std::vector<std::string>{"run", "wave", "nod", "turnAround"}));

    // Twenty ahead of the camera at (10, 10, 10) looking along +y; the centre is the middle
    // of the bounds, the orbit starts at that distance and stops at the radius.
    expectNear(positionOf(shape), Point3F(10, 30, 10));
    expectNear(shape->centrePoint(), Point3F(10, 30, 12));
    const ShapeViewerCamera& camera = shapeViewerCamera();
    EXPECT_TRUE(camera.hasOrbitTarget);
    EXPECT_FLOAT_EQ(camera.minOrbitDistance, 2.0f);
    EXPECT_FLOAT_EQ(camera.orbitDistance, 20.0f);
    SimSet* set = shapeViewerSet();
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->isMember(shape));
    EXPECT_EQ(shape->getGroup(), Sim::rootGroup());
    EXPECT_EQ(shape->getSceneGraph(), gClientSceneGraph);
    EXPECT_EQ(shape->getContainer(), &Container::clientContainer());

    // One thread on the first sequence, selected in both lists.
    EXPECT_EQ(rowsOf("threadList"), (std::vector<std::string>{"0"}));
    auto* threads = dynamic_cast<GuiTextListCtrl*>(Sim::lookupObject("threadList"));
    auto* sequences = dynamic_cast<GuiTextListCtrl*>(Sim::lookupObject("sequenceList"));
    EXPECT_EQ(threads->selectedRow(), 0);
    EXPECT_EQ(sequences->selectedRow(), 0);
    EXPECT_EQ(textOf("showScaleValue"), "scale = 1.00");

    // A path that does not load creates nothing and keeps the current shape.
    CapturedLog log;
    EXPECT_EQ(load("shapes/none.dts"), shape);
    EXPECT_EQ(set->size(), 1u);
    EXPECT_EQ(log.containing("unable to load shape shapes/none.dts").size(), 1u);
}

TEST_F(ShowShapeTest, ThreadsPlayStopScaleAndMoveByIndex) {
    makeDialog();
    ShowTSShape* shape = load("shapes/skeleton.dts");
    ASSERT_NE(shape, nullptr);
    TSShapeInstance& instance = *shape->shapeInstance();
    eval("showNewThread();");
    ASSERT_EQ(shape->threadCount(), 2);
    EXPECT_EQ(rowsOf("threadList"), (std::vector<std::string>{"0", "1"}));

    // Stopped threads keep still (the selected one at the position slider's value); a
    // playing one advances by its scale ("run" lasts 1 s).
    setField("threadPosition", "value", "0");
    eval("showStop(); showPlay(1); showSetScale(1, 2);");
    advanceShapeViewer(100);
    EXPECT_FLOAT_EQ(instance.threadPosition(shape->threadAt(0)), 0.0f);
    EXPECT_NEAR(instance.threadPosition(shape->threadAt(1)), 0.2f, 1e-5f);

    // Indices outside the threads change nothing.
    const char* ignored[] = {"showStop(5);",         "showStop(-1);",        "showPlay(2);",
                             "showSetPos(7, 0.5);",  "showSetScale(-1, 9);", "showDeleteThread(2);",
                             "showDeleteThread(-1);"};
    for (const char* call : ignored) {
        SCOPED_TRACE(call);
        eval(call);
        EXPECT_EQ(shape->threadCount(), 2);
        EXPECT_FALSE(shape->isPlaying(0));
        EXPECT_TRUE(shape->isPlaying(1));
        EXPECT_FLOAT_EQ(shape->threadScale(0), 1.0f);
        EXPECT_FLOAT_EQ(shape->threadScale(1), 2.0f);
    }
    eval("showPlay(); showSetPos(0, 0.5);");
    EXPECT_TRUE(shape->isPlaying(0));
    EXPECT_FLOAT_EQ(instance.threadPosition(shape->threadAt(0)), 0.5f);

    // Deleting the first leaves the second, scale and all, as thread 0.
    eval("showDeleteThread(0);");
    ASSERT_EQ(shape->threadCount(), 1);
    EXPECT_FLOAT_EQ(shape->threadScale(0), 2.0f);
    EXPECT_EQ(instance.threadCount(), 1);
    EXPECT_EQ(rowsOf("threadList"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(textOf("showScaleValue"), "scale = 2.00");

    // A shape without sequences gets no thread.
    ShowTSShape* cube = load("shapes/cube.dts");
    ASSERT_NE(cube, shape);
    eval("showNewThread();");
    EXPECT_EQ(cube->threadCount(), 0);
    EXPECT_TRUE(rowsOf("threadList").empty());
    EXPECT_TRUE(rowsOf("sequenceList").empty());
}

TEST_F(ShowShapeTest, SelectingASequenceAssignsItOrBlendsIntoIt) {
    makeDialog();
    ShowTSShape* shape = load("shapes/skeleton.dts");
    ASSERT_NE(shape, nullptr);
    TSShapeInstance& instance = *shape->shapeInstance();
    TSAnimThread* thread = shape->threadAt(0);

    // Without transitions the sequence changes at the thread's position.
    eval("showStop(); showSetPos(0, 0.25);");
    select("sequenceList", 1);
    eval("showSelectSequence();");
    EXPECT_EQ(instance.threadSequenceIndex(thread), 1);
    EXPECT_FALSE(thread->isInTransition());
    EXPECT_NEAR(field("threadPosition", "value"), 0.25f, 1e-5f);

    // A stopped thread follows the position slider.
    setField("threadPosition", "value", "0.6");
    advanceShapeViewer(10);
    EXPECT_NEAR(instance.threadPosition(thread), 0.6f, 1e-5f);

    // With transitions a playing thread blends for 0.2 s, signalled meanwhile.
    eval("showPlay(); $showTransition = 1;");
    select("sequenceList", 0);
    eval("showSelectSequence();");
    EXPECT_EQ(instance.threadSequenceIndex(thread), 0);
    EXPECT_TRUE(thread->isInTransition());
    advanceShapeViewer(100);
    EXPECT_EQ(textOf("transitionSignal"), "T");
    advanceShapeViewer(150);
    EXPECT_FALSE(thread->isInTransition());
    EXPECT_EQ(textOf("transitionSignal"), " ");

    // Unsynchronised, the blend's target starts where "transitionPosition" says.
    eval("$showTransitionSynched = 0;");
    setField("transitionPosition", "value", "0.4");
    select("sequenceList", 1);
    eval("showSelectSequence(); $showTransitionSynched = \"\";");
    EXPECT_TRUE(thread->isInTransition());
    EXPECT_NEAR(thread->pos, 0.4f, 1e-5f);
    advanceShapeViewer(250);

    // A blend sequence is assigned without a transition.
    select("sequenceList", 2);
    eval("showSelectSequence();");
    EXPECT_EQ(instance.threadSequenceIndex(thread), 2);
    EXPECT_FALSE(thread->isInTransition());

    // The list selection follows the selected thread's sequence.
    auto* sequences = dynamic_cast<GuiTextListCtrl*>(Sim::lookupObject("sequenceList"));
    instance.assignThreadSequence(thread, 1, 0.0f);
    eval("showUpdateThreadControl();");
    EXPECT_EQ(sequences->selectedRow(), 1);
}

TEST_F(ShowShapeTest, SequenceFilesJoinTheShapeAndRunningThreadsKeepTheirSequences) {
    makeDialog();
    ShowTSShape* shape = load("shapes/skeleton.dts");
    ASSERT_NE(shape, nullptr);
    TSShapeInstance& instance = *shape->shapeInstance();
    const TSShape& data = *instance.getShape();
    eval("showNewThread();");
    instance.assignThreadSequence(shape->threadAt(1), 1, 0.5f);
    // A row that does not name a sequence is replaced; leading rows that do are kept.
    auto* sequences = dynamic_cast<GuiTextListCtrl*>(Sim::lookupObject("sequenceList"));
    sequences->removeEntryByIndex(2);
    sequences->addEntry(7, "stale");

    // Sixteen sequences fill the list's first block of storage; the seventeenth moves it.
    eval("showSequenceLoad(\"shapes/many.dsq\"); showSequenceLoad(\"shapes/turn.dsq\", \"spin\");"
         "showSequenceLoad(\"shapes/turn.dsq\");");
    const std::vector<std::string> rows = rowsOf("sequenceList");
    ASSERT_EQ(rows.size(), 18u);
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 4),
              (std::vector<std::string>{"run", "wave", "nod", "m0"}));
    EXPECT_EQ(rows[15], "m12");
    EXPECT_EQ(rows[16], "spin");
    EXPECT_EQ(rows[17], "turn");
    ASSERT_EQ(data.sequences.size(), 18u);
    for (S32 i = 0; i < 2; ++i) {
        const TSShape::Sequence* sequence = shape->threadAt(i)->sequence();
        EXPECT_TRUE(sequence >= data.sequences.begin() && sequence < data.sequences.end());
        EXPECT_EQ(instance.threadSequenceIndex(shape->threadAt(i)), i);
    }
    advanceShapeViewer(50);
    EXPECT_GT(instance.threadPosition(shape->threadAt(1)), 0.5f);

    // The file name cannot reach the script the constructor is made with.
    CapturedLog log;
    eval("showSequenceLoad(\"shapes/none.dsq\\\"; $injected = 1; //\");");
    EXPECT_EQ(eval("return $injected;"), "");
    EXPECT_EQ(data.sequences.size(), 18u);
    EXPECT_EQ(log.containing("missing sequence shapes/none.dsq\";").size(), 1u);
}

TEST_F(ShowShapeTest, ConstructorsThatCannotAddLeaveTheShapeAsItWas) {
    ResourceHandle handle(ResManager::get()->acquire("shapes/skeleton.dts", false, false));
    auto* shape = dynamic_cast<TSShape*>(handle.getInstance());
    ASSERT_NE(shape, nullptr);
    const U32 sequences = shape->sequences.size();
    const U32 names = shape->names.size();
    struct Case {
        const char* fields;
        const char* message;
    };
    const Case cases[] = {
        {"baseShape = \"shapes/none.dts\"; sequence0 = \"shapes/turn.dsq\";",
         "unable to load shape shapes/none.dts"},
        {"baseShape = \"shapes/skeleton.dts\"; sequence0 = \"shapes/none.dsq x\";",
         "missing sequence shapes/none.dsq"},
        {"baseShape = \"shapes/skeleton.dts\"; sequence0 = \"shapes/tail.dsq\";",
         "load sequence shapes/tail.dsq failed"},
        {"sequence0 = \"shapes/turn.dsq\";", "no base shape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        CapturedLog log;
        EXPECT_EQ(eval(std::string("return new TSShapeConstructor() { ") + c.fields + " };"), "0");
        EXPECT_EQ(log.containing(c.message).size(), 1u);
        EXPECT_EQ(shape->sequences.size(), sequences);
        EXPECT_EQ(shape->names.size(), names);
    }
    // A file with a name gives its sequence that name.
    EXPECT_NE(eval("return new TSShapeConstructor() { baseShape = \"shapes/skeleton.dts\";"
                   " sequence0 = \"shapes/turn.dsq  wiggle\"; };"),
              "0");
    ASSERT_EQ(shape->sequences.size(), sequences + 1);
    EXPECT_STREQ(shape->nameAt(shape->sequences[shape->sequences.size() - 1].nameIndex), "wiggle");
}

TEST_F(ShowShapeTest, FramesMoveTheShapeOrTheCameraAndTheOrbitStopsAtTheRadius) {
    makeDialog();
    ShowTSShape* cube = load("shapes/cube.dts");
    ASSERT_NE(cube, nullptr);
    ShapeViewerCamera& camera = shapeViewerCamera();

    // Keys moving the shape: the free camera follows by the same step (40 ms is 1 unit).
    eval("showSetKeyboard(\"t\"); $showForwardAction = 1;");
    advanceShapeViewer(40);
    expectNear(positionOf(cube), Point3F(10, 31, 10));
    expectNear(camera.position, Point3F(10, 11, 10));

    // Keys moving the camera around the shape: closer until the radius, not past it.
    eval("showSetKeyboard(\"f\"); showSetCamera(\"t\");");
    ASSERT_TRUE(camera.orbiting);
    EXPECT_FLOAT_EQ(camera.orbitDistance, 20.0f);
    advanceShapeViewer(1000);
    EXPECT_FLOAT_EQ(camera.orbitDistance, 1.7320508f);
    EXPECT_NEAR((camera.position - cube->centrePoint()).length(), 1.7320508f, 1e-4f);
    expectNear(positionOf(cube), Point3F(10, 31, 10));

    // Turning: right minus left, a tenth of the step, about z.
    eval("$showForwardAction = 0; showTurnRight(1); showTurnLeft(0.5);");
    advanceShapeViewer(80);
    Point3F across;
    cube->objectTransform().getColumn(0, across);
    EXPECT_NEAR(std::fabs(std::atan2(across.y, across.x)), 0.1f, 1e-4f);
    expectNear(positionOf(cube), Point3F(10, 31, 10));

    // Removing the shape ends the orbit; without a shape the camera cannot orbit again.
    cube->deleteSelf();
    EXPECT_EQ(currentShowShape(), nullptr);
    EXPECT_FALSE(camera.orbiting);
    EXPECT_FALSE(camera.hasOrbitTarget);
    eval("showSetCamera(\"t\"); showTurnRight(0);");
    EXPECT_FALSE(camera.orbiting);
    advanceShapeViewer(40);
}

TEST_F(ShowShapeTest, ShapesStickToTheGroundAndFollowTheirRootMotion) {
    mGround.reset(new FlatGround(3.0f));
    gClientSceneGraph->attachObject(mGround.get());
    ASSERT_NE(gClientSceneGraph->getTerrain(), nullptr);
    ShowTSShape* cube = load("shapes/cube.dts");
    ASSERT_NE(cube, nullptr);
    expectNear(positionOf(cube), Point3F(10, 30, 3));

    // Moved up, a shape on the ground drops back; one loosened from it stays up.
    eval("showSetKeyboard(\"t\"); $showUpAction = 1;");
    advanceShapeViewer(40);
    EXPECT_FLOAT_EQ(positionOf(cube).z, 3.0f);
    eval("showToggleStick();");
    advanceShapeViewer(40);
    EXPECT_FLOAT_EQ(positionOf(cube).z, 4.0f);
    eval("$showUpAction = 0; showSetKeyboard(\"f\");");

    // "run" moves its ground along x; only with root motion does the shape follow.
    ShowTSShape* skeleton = load("shapes/skeleton.dts");
    ASSERT_NE(skeleton, nullptr);
    const Point3F start = positionOf(skeleton);
    advanceShapeViewer(250);
    expectNear(positionOf(skeleton), start);
    eval("showToggleRoot();");
    advanceShapeViewer(250);
    EXPECT_GT(positionOf(skeleton).x, start.x);
    EXPECT_FLOAT_EQ(positionOf(skeleton).z, 3.0f);
}

TEST_F(ShowShapeTest, TheViewDrawsTheShapeLitByTheSlidersAtTheSliderDetail) {
    makeDialog();
    ShowTSShape* cube = load("shapes/cube.dts");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(Sim::lookupObject("showDetailSlider")->getFieldByName(internString("range"), nullptr),
              std::string("0 1.99"));
    EXPECT_EQ(field("showDetailSlider", "ticks"), 2.0f);
    EXPECT_EQ(field("showDetailSlider", "value"), 0.0f);

    // The cube twenty ahead fills the middle of the view; the rest is black.
    const WindowPixels lit = frame();
    EXPECT_GT(brightness(lit.at(160, 120)), 0);
    EXPECT_EQ(lit.at(5, 5), ColorI(0, 0, 0, 255));
    // The first frame showed the lighting in the sliders.
    EXPECT_NEAR(field("ambR", "value"), 0.7f, 1e-5f);
    EXPECT_NEAR(field("diffB", "value"), 0.9f, 1e-5f);
    EXPECT_EQ(textOf("showDetailInfoText1"), "detail level: 0, detail size: 64");
    EXPECT_EQ(textOf("showDetailInfoText2").rfind("size: ", 0), 0u);
    EXPECT_NE(textOf("showDetailInfoText2").find("polys: "), std::string::npos);
    EXPECT_NE(textOf("showDetailInfoText2").find("dist: 20.0"), std::string::npos);

    // Without light the cube goes dark.
    for (const char* name : {"ambR", "ambG", "ambB", "diffR", "diffG", "diffB"}) {
        setField(name, "value", "0");
    }
    const WindowPixels dark = frame(10);
    EXPECT_LT(brightness(dark.at(160, 120)), brightness(lit.at(160, 120)));
    EXPECT_EQ(shapeViewerScene().ambient.red, 0.0f);

    // The slider picks the detail and its fraction; automatic detail writes the slider.
    setField("showDetailSlider", "value", "1.25");
    frame(10);
    EXPECT_EQ(cube->shapeInstance()->currentDetailIndex(), 1);
    EXPECT_NEAR(cube->shapeInstance()->currentDetailFraction(), 0.75f, 1e-5f);
    EXPECT_EQ(textOf("showDetailInfoText1"), "detail level: 1, detail size: 16");
    eval("$showAutoDetail = 1;");
    frame(10);
    const TSShapeInstance& instance = *cube->shapeInstance();
    EXPECT_NEAR(field("showDetailSlider", "value"),
                F32(instance.currentDetailIndex()) + 1.0f - instance.currentDetailFraction(),
                1e-5f);
}

// The "emap.bmp" beside the shape is its environment map.
TEST_F(ShowShapeTest, ShapesTakeTheEmapPictureAsTheirEnvironmentMap) {
    ResManager::get()->setCreateFunction(".bmp", constructBitmapBMP);
    makeDialog();
    MaterialList::createEnvironmentMaps();
    TextureManager::smPreferences.delayLoadTextures = false; // the map at once
    GBitmap picture(4, 4, false, GBitmap::RGB);
    for (U32 i = 0; i < 16; ++i) {
        picture.writePixel(i % 4, i / 4, ColorI(0, 90, 200));
    }
    {
        FileStream stream;
        ASSERT_TRUE(stream.open("shapes/emap.bmp", File::Write));
        ASSERT_TRUE(picture.writeBmp(stream) && stream.close());
    }
    ResManager::get()->addFile("shapes/emap.bmp");
    ShowTSShape* shape = load("shapes/skeleton.dts");
    ASSERT_NE(shape, nullptr);
    MaterialList* maps = MaterialList::environmentMaps();
    ASSERT_NE(maps, nullptr);
    ASSERT_EQ(maps->size(), 1u);
    EXPECT_STREQ(maps->getMaterialName(0), "emap.bmp");
    EXPECT_EQ(maps->textureKind, KindMesh);
    EXPECT_TRUE(maps->clamp);
    const TextureHandle& map = shape->shapeInstance()->environmentMap;
    ASSERT_FALSE(map.isNull());
    EXPECT_EQ(map.getEntry(), maps->handles[0].getEntry());
    EXPECT_TRUE(map.getEntry()->clamp);
    MaterialList::destroyEnvironmentMaps();
    TextureManager::smPreferences.delayLoadTextures = true;
    EXPECT_EQ(MaterialList::environmentMaps(), nullptr);
    // The shape still holds its texture.
    EXPECT_FALSE(map.isNull());
}
