// The mission area editor over a local pair and a terrain of 8-unit squares centred on the
// origin, in a 256-pixel square (8 world units a pixel): the snapped area and its script
// methods, the hit test and cursors, dragging an edge, clicks that move the control object,
// and the picture drawn on Mesa.
#include "canvasInput.h"
#include "editorTestSupport.h"
#include "gameViewTestSupport.h"

#include "console/sim.h"
#include "editor/missionAreaEditor.h"
#include "game/missionArea.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "platform/platformTime.h"
#include "terrain/terrData.h"

#include <string>

namespace {

class MissionAreaEditorTest : public GameViewTest {
protected:
    void SetUp() override {
        GameViewTest::SetUp();
        writeTerrain(mFolder, "terrains/slope.ter", [](U32 x, U32) { return U16(x * 10); });
        eval("new TerrainBlock(Terrain) { terrainFile = \"terrains/slope.ter\"; };"
             "new MissionArea(MissionArea) { area = \"-256 -256 512 512\"; };");
        for (const char* name : {"DefaultCursor", "EditorHandCursor", "EditorMoveCursor",
                                 "EditorUpDownCursor", "EditorLeftRightCursor",
                                 "EditorDiagRightCursor", "EditorDiagLeftCursor"}) {
            eval(std::string("new GuiCursor(") + name + ");");
        }
        eval("$updates = \"\"; function AreaEditor::onUpdate(%this, %area) {"
             "  $updates = $updates @ %area @ \";\"; }");
        // The holder has the canvas's size before the editor joins it, so that no later
        // resize of the holder changes the editor's extent.
        mCanvas = makeCanvas(320, 240);
        GuiControl* content = makeControl("Content");
        content->resize(Point2I(0, 0), Point2I(320, 240));
        mCanvas->setContent(content);
        mEditor = static_cast<MissionAreaEditor*>(makeControl("AreaEditor", "MissionAreaEditor"));
        content->addObject(mEditor);
        mEditor->resize(Point2I(0, 0), Point2I(256, 256));
        mCanvas->renderScreen(false);
    }
    void TearDown() override {
        eval("Terrain.delete(); MissionArea.delete();");
        GameViewTest::TearDown();
    }
    std::string area() { return eval("return AreaEditor.getArea();"); }

    MissionAreaEditor* mEditor = nullptr;
};

} // namespace

TEST_F(MissionAreaEditorTest, AreasSnapToTheTerrainGrid) {
    ASSERT_EQ(mEditor->missionArea(), Sim::lookupObject("MissionArea"));
    EXPECT_EQ(area(), "-256 -256 512 512");
    eval("$updates = \"\"; AreaEditor.setArea(\"10 13 30 30\");");
    EXPECT_EQ(area(), "8 16 32 32");
    EXPECT_EQ(eval("return $updates;"), "8 16 32 32;");
    EXPECT_EQ(MissionArea::currentArea(), RectI(8, 16, 32, 32));
    eval("AreaEditor.setArea(-20, 4, 20, 100);");
    EXPECT_EQ(area(), "-24 8 16 96");
    // Four or five arguments are refused.
    eval("AreaEditor.setArea(1, 2, 3);");
    EXPECT_EQ(area(), "-24 8 16 96");
}

TEST_F(MissionAreaEditorTest, TheMouseFindsEdgesCornersAndTheInside) {
    // The area covers pixels 96 .. 159 both ways.
    CanvasInput input(mCanvas);
    const struct {
        Point2I point;
        S32 code;
        U32 cursor;
    } cases[] = {
        {{96, 96}, 5, MissionAreaEditor::DiagLeftCursor},
        {{128, 98}, 4, MissionAreaEditor::UpDownCursor},
        {{161, 94}, 6, MissionAreaEditor::DiagRightCursor},
        {{93, 158}, 9, MissionAreaEditor::DiagRightCursor},
        {{159, 159}, 10, MissionAreaEditor::DiagLeftCursor},
        {{96, 127}, 1, MissionAreaEditor::LeftRightCursor},
        {{159, 130}, 2, MissionAreaEditor::LeftRightCursor},
        {{120, 140}, 16, MissionAreaEditor::HandCursor},
        {{20, 20}, 0, MissionAreaEditor::DefaultCursor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << " " << c.point.y);
        input.moveTo(c.point);
        EXPECT_EQ(mEditor->hitCode(), c.code);
        EXPECT_EQ(mEditor->currentCursor(), c.cursor);
    }
}

TEST_F(MissionAreaEditorTest, DraggingTheLeftEdgePastTheRightLeavesOnePixelSnapped) {
    CanvasInput input(mCanvas);
    input.moveTo(96, 128);
    input.press();
    EXPECT_EQ(mEditor->hitCode(), 1);
    input.moveTo(200, 128);
    input.release();
    // One pixel at x 159: world 248, 8 wide, snapped to 16.
    EXPECT_EQ(area(), "248 -256 16 512");

    // The inside moves the whole rectangle by whole pixels.
    eval("AreaEditor.setArea(-256, -256, 512, 512);");
    advanceAccumulatedTime(1000);
    input.moveTo(120, 120);
    input.press();
    EXPECT_EQ(mEditor->currentCursor(), MissionAreaEditor::MoveCursor);
    input.moveTo(130, 115);
    input.release();
    EXPECT_EQ(area(), "-176 -296 512 512");
}

TEST_F(MissionAreaEditorTest, WithEditingOffAClickMovesTheControlObject) {
    for (const char* setting : {"AreaEditor.enableEditing = false;",
                                "AreaEditor.enableEditing = true; AreaEditor.enableMirroring = true;"}) {
        SCOPED_TRACE(setting);
        eval(setting);
        Matrix44F below;
        below.setColumn(3, Point3F(5, 5, -50));
        mViewer->setTransform(below);
        advanceAccumulatedTime(1000);
        CanvasInput(mCanvas).click(Point2I(128, 160));
        Point3F position;
        mViewer->getTransform().getColumn(3, position);
        // World (0, 256): below the ground, so lifted 10 above it.
        EXPECT_EQ(position.x, 0.0f);
        EXPECT_EQ(position.y, 256.0f);
        F32 ground = 0.0f;
        TerrainBlock* terrain = dynamic_cast<TerrainBlock*>(Sim::lookupObject("Terrain"));
        const Point3F origin = terrain->getPosition();
        ASSERT_TRUE(terrain->heightAt(Point2F(-origin.x, 256.0f - origin.y), &ground));
        EXPECT_NEAR(position.z, ground + origin.z + 10.0f, 1e-3f);
        EXPECT_EQ(area(), "-256 -256 512 512");
    }
}

TEST_F(MissionAreaEditorTest, DrawsTheHeightPictureTheRectangleAndItsHandles) {
    const WindowPixels pixels = frame();
    // Column x of the picture is grey x (the slope rises 10 per column from 0 to 2550).
    EXPECT_NEAR(pixels.at(200, 30).red, 200, 2);
    EXPECT_EQ(pixels.at(200, 30).red, pixels.at(200, 30).blue);
    EXPECT_NEAR(pixels.at(30, 200).red, 30, 2);
    // The rectangle's left edge between handles, a handle's outline and inside.
    EXPECT_EQ(pixels.at(96, 110), ColorI(255, 0, 0, 255));
    EXPECT_EQ(pixels.at(93, 96), ColorI(255, 255, 255, 255));
    EXPECT_EQ(pixels.at(96, 96), ColorI(0, 0, 0, 255));

    // Mirroring hides the handles.
    eval("AreaEditor.enableMirroring = true;");
    EXPECT_NE(frame().at(93, 96), ColorI(255, 255, 255, 255));
}

// ---- Centring the world --------------------------------------------------------------------

TEST_F(MissionAreaEditorTest, CentringMovesTheTerrainBySquaresAndObjectsByTheOffset) {
    eval("new SimGroup(missionGroup) { new SceneObject(Thing) { position = \"300 200 5\"; }; };"
         "missionGroup.add(Terrain);"
         "$offset = \"\"; function AreaEditor::onWorldOffset(%this, %o) { $offset = %o; }");
    TerrainBlock* terrain = dynamic_cast<TerrainBlock*>(Sim::lookupObject("Terrain"));
    SceneObject* thing = dynamic_cast<SceneObject*>(Sim::lookupObject("Thing"));
    ASSERT_TRUE(terrain && thing);

    // Already centred: nothing moves.
    eval("AreaEditor.centerWorld();");
    EXPECT_EQ(eval("return $offset;"), "");
    EXPECT_EQ(thing->getPosition(), Point3F(300, 200, 5));

    // Centre (256, 96): 32 squares across and 12 down.
    eval("AreaEditor.setArea(0, -160, 512, 512); AreaEditor.centerWorld();");
    EXPECT_EQ(eval("return $offset;"), "-256.000000 -96.000000 0.000000");
    EXPECT_EQ(area(), "-256 -256 512 512");
    EXPECT_EQ(thing->getPosition(), Point3F(44, 104, 5));
    EXPECT_EQ(terrain->getFile()->height(0, 0), 320);
    EXPECT_EQ(terrain->getFile()->height(250, 7), ((250 + 32) % 256) * 10);

    // Centre (0, 96) still moves along y.
    eval("AreaEditor.setArea(-256, -160, 512, 512); $offset = \"\"; AreaEditor.centerWorld();");
    EXPECT_EQ(eval("return $offset;"), "0.000000 -96.000000 0.000000");
    EXPECT_EQ(thing->getPosition(), Point3F(44, 8, 5));
    EXPECT_EQ(terrain->getFile()->height(0, 0), 320);
    eval("missionGroup.remove(Terrain); missionGroup.delete();");
}

// ---- Objects, camera and mirror ------------------------------------------------------------

TEST_F(MissionAreaEditorTest, DrawsObjectsFromAboveTheCameraWedgeAndTheMirrorMarker) {
    ColouredBox water(Box3F(Point3F(0, 0, 0), Point3F(80, 80, 10)), ColorF(0, 0, 1, 1),
                      WaterObjectType);
    Container::serverContainer().linkObject(&water);
    eval("AreaEditor.waterObjectColor = \"0 0 255 255\"; AreaEditor.cameraColor = \"0 255 0 255\";"
         "AreaEditor.mirrorLineColor = \"255 0 255 255\";");
    WindowPixels pixels = frame();
    Container::serverContainer().unlinkObject(&water);
    EXPECT_EQ(pixels.at(133, 133), ColorI(0, 0, 255, 255));
    EXPECT_NE(pixels.at(145, 133), ColorI(0, 0, 255, 255));
    // The camera at the origin looks along +y, which runs down the picture: two lines at 30
    // degrees either side.
    const ColorI Green(0, 255, 0, 255);
    EXPECT_GT(pixels.countOf(Green, RectI(154, 175, 7, 7)), 0u);
    EXPECT_GT(pixels.countOf(Green, RectI(96, 175, 7, 7)), 0u);
    EXPECT_EQ(pixels.countOf(Green, RectI(125, 175, 7, 7)), 0u);

    // Mirror index 0: the line from the left middle to the right middle.
    const ColorI Magenta(255, 0, 255, 255);
    eval("AreaEditor.enableMirroring = true; AreaEditor.renderCamera = false;");
    pixels = frame();
    EXPECT_EQ(pixels.at(10, 128), Magenta);
    EXPECT_EQ(pixels.at(245, 128), Magenta);
    eval("AreaEditor.mirrorIndex = 7;");
    const U32 seven = frame().countOf(Magenta, RectI(0, 0, 256, 256));
    eval("AreaEditor.mirrorIndex = -1;");
    EXPECT_EQ(frame().countOf(Magenta, RectI(0, 0, 256, 256)), seven);
    EXPECT_NE(frame().at(10, 128), Magenta);
}

TEST_F(MissionAreaEditorTest, ParentResizesKeepTheFirstGapsToTheParentsEdges) {
    // Gaps of 64 right and -16 below, taken at the first resize.
    eval("Content.resize(0, 0, 300, 200);");
    EXPECT_EQ(mEditor->getExtent(), Point2I(236, 216));
    eval("Content.resize(0, 0, 320, 240);");
    EXPECT_EQ(mEditor->getExtent(), Point2I(256, 256));
}

TEST_F(MissionAreaEditorTest, ACursorMissingOrOfAnotherClassFailsTheAdd) {
    eval("EditorMoveCursor.delete();");
    EXPECT_EQ(eval("return isObject(new MissionAreaEditor());"), "0");
    eval("new ScriptObject(EditorMoveCursor);");
    EXPECT_EQ(eval("return isObject(new MissionAreaEditor());"), "0");
    eval("EditorMoveCursor.delete(); new GuiCursor(EditorMoveCursor);");
    EXPECT_EQ(eval("$e = new MissionAreaEditor(); $ok = isObject($e); $e.delete(); return $ok;"),
              "1");
}
