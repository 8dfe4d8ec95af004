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
        mEditor = static_cast<MissionAreaEditor*>(
            makeView("AreaEditor", "MissionAreaEditor", RectI(0, 0, 256, 256)));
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
