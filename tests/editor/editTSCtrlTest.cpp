// The editor view base over a local pair on Mesa: the camera of the connection, mouse events
// turned into rays for a recording subclass, the right-button lock, and the shapes script
// draws during the "onEditorRender" pass.
#include "gameViewTestSupport.h"
#include "canvasInput.h"
#include "editorTestSupport.h"

#include "console/consoleVariables.h"
#include "console/sim.h"
#include "editor/editTSCtrl.h"
#include "platform/platformInput.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Keeps every 3-D event it is handed, with the operation's name.
class RecordingEditView : public EditTSCtrl {
public:
    // Together with IMPLEMENT_CONOBJECT below, this makes the class known to the console, so that
    // makeView can create it by its name.
    DECLARE_CONOBJECT(RecordingEditView, EditTSCtrl);
    // The name points at a string literal and the event is held by value, so a record stays usable
    // after the handler has returned.
    struct Call {
        const char* name;
        EditorMouseEvent3D event;
    };
    void mouseDown3D(const EditorMouseEvent3D& e) override { calls.push_back({"down", e}); }
    void mouseUp3D(const EditorMouseEvent3D& e) override { calls.push_back({"up", e}); }
    void mouseMove3D(const EditorMouseEvent3D& e) override { calls.push_back({"move", e}); }
    void mouseDragged3D(const EditorMouseEvent3D& e) override { calls.push_back({"drag", e}); }
    void rightMouseDown3D(const EditorMouseEvent3D& e) override {
        calls.push_back({"rightDown", e});
    }
    void rightMouseUp3D(const EditorMouseEvent3D& e) override { calls.push_back({"rightUp", e}); }
    void reportGuiStatus() override { ++statusReports; }
    void renderEditorScene(const RectI& updateRect) override { ++sceneRenders; }

    std::vector<Call> calls;
    U32 statusReports = 0;
    U32 sceneRenders = 0;
};

IMPLEMENT_CONOBJECT(RecordingEditView);

const ColorI Black(0, 0, 0, 255);
const ColorI Red(255, 0, 0, 255);

class EditTSCtrlTest : public GameViewTest {
protected:
    // Creates the profile first, because canKeyFocus decides how the view treats a right press,
    // then assigns it to the view by name. One frame is drawn before the view is handed out. The
    // names are fixed, so a test that calls this twice has to delete both objects in between.
    RecordingEditView* makeEditView(bool canKeyFocus) {
        eval(std::string("new GuiControlProfile(EditViewProfile) { canKeyFocus = ") +
             (canKeyFocus ? "true" : "false") + "; };");
        auto* view = static_cast<RecordingEditView*>(
            makeView("EditView", "RecordingEditView", RectI(0, 0, 320, 240)));
        eval("EditView.profile = EditViewProfile;");
        frame();
        return view;
    }
    void TearDown() override {
        // A failed ASSERT leaves a test between press and release, so the lock is dropped here
        // too, before the base fixture is torn down.
        applyMouseLock(false);
        GameViewTest::TearDown();
    }
};

void expectNear(const Point3F& actual, const Point3F& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

} // namespace

TEST_F(EditTSCtrlTest, DeclaresItsFieldsWithTheirDefaults) {
    makeEditView(false);
    const char* const cases[][2] = {
        {"renderMissionArea", "1"},
        {"missionAreaFillColor", "255 0 0 20"},
        {"missionAreaFrameColor", "255 0 0 128"},
        {"consoleFrameColor", "255 0 0 255"},
        {"consoleFillColor", "255 0 0 120"},
        {"consoleSphereLevel", "1"},
        {"consoleCircleSegments", "32"},
        {"consoleLineWidth", "1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eval(std::string("return EditView.") + c[0] + ";"), c[1]) << c[0];
    }
    EXPECT_EQ(eval("return $pref::Editor::visibleDistance;"), "2100");
}

TEST_F(EditTSCtrlTest, LooksThroughTheConnectionsCameraWithAtLeastFiftyUnitsOfDepth) {
    RecordingEditView* view = makeEditView(false);
    // The box spans 1 unit either side of the view axis at distance 10. With a 90-degree view 320
    // pixels wide that is 160 * 1 / 10 = 16 pixels each way, so it covers the centre and leaves
    // the corner black.
    addBox(Box3F(Point3F(-1, 10, -1), Point3F(1, 11, 1)), ColorF(0, 1, 0, 1));
    const WindowPixels pixels = frame();
    EXPECT_EQ(pixels.at(160, 120), ColorI(0, 255, 0, 255));
    EXPECT_EQ(pixels.at(10, 10), Black);
    EXPECT_GT(view->statusReports, 0u);
    EXPECT_GT(view->sceneRenders, 0u);
    expectNear(EditTSCtrl::cameraPosition, Point3F(0, 0, 0));

    // A distance of 10 is below the minimum, so the far plane has to come out as 50.
    eval("$pref::Editor::visibleDistance = 10;");
    CameraQuery query;
    ASSERT_TRUE(view->queryCamera(&query));
    EXPECT_EQ(query.farPlane, 50.0f);
    EXPECT_NEAR(query.fov, 1.5707963f, 1e-6f);
    // Puts the preference back to 2100, the value the defaults test expects.
    eval("$pref::Editor::visibleDistance = 2100;");
}

TEST_F(EditTSCtrlTest, MouseEventsBecomeRaysFromTheCamera) {
    RecordingEditView* view = makeEditView(false);
    CanvasInput input(mCanvas);
    input.moveTo(160, 120);
    input.press();
    input.moveTo(240, 120);
    input.release();
    // Move, down, drag and up make four. The bound is a minimum, so extra move or drag events do
    // no harm, and it stops the test before back() is used on an empty list.
    ASSERT_GE(view->calls.size(), 4u);
    std::vector<std::string> names;
    for (const auto& call : view->calls) {
        names.push_back(call.name);
    }
    EXPECT_EQ(names.back(), "up");
    const auto& down = *std::find_if(view->calls.begin(), view->calls.end(),
                                     [](const auto& c) { return std::string(c.name) == "down"; });
    EXPECT_EQ(down.event.mousePoint, Point2I(160, 120));
    expectNear(down.event.vec, Point3F(0, 1, 0));
    expectNear(down.event.pos, Point3F(0, 0, 0));
    // A quarter of the width right of the centre: half the way to the 45-degree edge.
    const auto& up = view->calls.back();
    EXPECT_EQ(up.event.mousePoint, Point2I(240, 120));
    // The view's edge is at tangent 1, 160 pixels from the centre, so 80 pixels give 80 / 160 =
    // 0.5 sideways for 1 forward. Rays have unit length, hence the normalizing.
    Point3F expected(0.5f, 1.0f, 0.0f);
    expected.normalize();
    expectNear(up.event.vec, expected);
    EXPECT_NE(std::find(names.begin(), names.end(), "drag"), names.end());
}

TEST_F(EditTSCtrlTest, ARightPressLocksTheMouseOnlyWithAKeyFocusProfile) {
    // Without key focus the press still reaches the view, but the cursor stays on and the view
    // does not become first responder. With it both change, and the release brings the cursor
    // back.
    for (bool canKeyFocus : {false, true}) {
        SCOPED_TRACE(canKeyFocus);
        RecordingEditView* view = makeEditView(canKeyFocus);
        CanvasInput input(mCanvas);
        input.moveTo(100, 100);
        input.press(1);
        ASSERT_FALSE(view->calls.empty());
        EXPECT_STREQ(view->calls.back().name, "rightDown");
        EXPECT_EQ(mCanvas->isCursorOn(), !canKeyFocus);
        EXPECT_EQ(view->isFirstResponder(), canKeyFocus);
        input.release(1);
        EXPECT_TRUE(mCanvas->isCursorOn());
        // The next pass creates both objects again under the same names.
        eval("EditView.delete(); EditViewProfile.delete();");
    }
}

// ---- Script drawing ------------------------------------------------------------------------

namespace {

// Puts one object into MissionGroup whose callback evaluates $overlay, so a test changes what is
// drawn by assigning a string. That string may use %view because it is evaluated inside the
// callback. The last two arguments are kept in $overlayArgs for checking.
const char* const OverlayScript = R"(
new SimGroup(MissionGroup) { new ScriptObject(Overlay) { class = OverlayShape; }; };
function OverlayShape::onEditorRender(%this, %view, %selected, %expanded) {
    $overlayArgs = %selected SPC %expanded;
    eval($overlay);
}
)";

} // namespace

TEST_F(EditTSCtrlTest, ObjectsOfTheMissionGroupDrawDuringTheirCallbackOnly) {
    makeEditView(false);
    eval(OverlayScript);
    // The quotes are escaped twice: once for the C++ literal and once for the script string, which
    // is itself evaluated later.
    eval("$overlay = \"%view.renderTriangle(\\\"-2 10 -2\\\", \\\"2 10 -2\\\", \\\"0 10 2\\\");\";");
    eval("EditView.consoleFillColor = \"255 0 0 255\";");
    const WindowPixels pixels = frame();
    EXPECT_EQ(pixels.at(160, 120), Red);
    EXPECT_EQ(pixels.at(20, 20), Black);
    EXPECT_EQ(eval("return $overlayArgs;"), "false false");

    // Outside the pass the methods draw nothing.
    clearWindow();
    eval("EditView.renderTriangle(\"-2 10 -2\", \"2 10 -2\", \"0 10 2\");");
    // The window is read directly, since frame() would run the overlay again and paint the
    // triangle.
    EXPECT_EQ(WindowPixels().at(160, 120), Black);
    eval("MissionGroup.delete();");
}

TEST_F(EditTSCtrlTest, ACircleFacingTheCameraFillsADiskAndALineHasItsWidth) {
    RecordingEditView* view = makeEditView(false);
    eval(OverlayScript);
    eval("EditView.consoleFillColor = \"255 0 0 255\"; EditView.consoleFrameColor = \"255 0 0 255\";");
    // Radius 2 at distance 10: 32 pixels on screen.
    eval("$overlay = \"%view.renderCircle(\\\"0 10 0\\\", \\\"0 1 0\\\", 2);\";");
    WindowPixels pixels = frame();
    EXPECT_EQ(pixels.at(160, 120), Red);
    // The samples at 25 pixels lie inside the 32-pixel radius and those at 40 outside it, which
    // leaves room for the straight segments that approximate the circle.
    EXPECT_EQ(pixels.at(160 + 25, 120), Red);
    EXPECT_EQ(pixels.at(160, 120 - 25), Red);
    EXPECT_EQ(pixels.at(160 + 40, 120), Black);
    EXPECT_EQ(pixels.at(160, 120 + 40), Black);

    // A vertical line at width 3, then the width back at 1.
    eval("$overlay = \"%view.renderLine(\\\"0 10 -2\\\", \\\"0 10 2\\\", 3);\";");
    pixels = frame();
    U32 wide = 0;
    // Counts red pixels along one row in a band around the centre, where a vertical line crosses
    // at its full width.
    for (S32 x = 150; x < 170; ++x) {
        wide += pixels.at(x, 120) == Red ? 1 : 0;
    }
    EXPECT_EQ(wide, 3u);
    GLfloat width = 0.0f;
    // Asks GL itself, as the picture cannot show which width was left set after the pass.
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
    EXPECT_FALSE(view->isConsoleRendering());
    eval("MissionGroup.delete();");
}

TEST_F(EditTSCtrlTest, ASphereFillsItsOutlineAndLevelsAboveFiveDrawLevelFive) {
    makeEditView(false);
    eval(OverlayScript);
    // A fully transparent frame colour leaves the fill as the only source of red.
    eval("EditView.consoleFillColor = \"255 0 0 255\"; EditView.consoleFrameColor = \"0 0 0 0\";");
    eval("$overlay = \"%view.renderSphere(\\\"0 10 0\\\", 2);\";");
    WindowPixels pixels = frame();
    EXPECT_EQ(pixels.at(160, 120), Red);
    EXPECT_EQ(pixels.at(160 + 25, 120), Red);
    EXPECT_EQ(pixels.at(160 + 40, 120), Black);

    // The wireframe alone: level 9 is drawn as level 5, which differs from level 4.
    eval("EditView.consoleFillColor = \"0 0 0 0\"; EditView.consoleFrameColor = \"255 0 0 255\";");
    // Draws the sphere at the given level and returns the number of red pixels in the whole view,
    // which serves to compare levels.
    const auto wireframeAt = [&](const char* level) {
        eval(std::string("$overlay = \"%view.renderSphere(\\\"0 10 0\\\", 2, ") + level + ");\";");
        const WindowPixels picture = frame();
        return picture.countOf(Red, RectI(0, 0, 320, 240));
    };
    const U32 five = wireframeAt("5");
    EXPECT_GT(five, 0u);
    EXPECT_EQ(wireframeAt("9"), five);
    // Level 1 has to give another count; otherwise equal counts for 5 and 9 would prove nothing.
    EXPECT_NE(wireframeAt("1"), five);
    EXPECT_EQ(frame().at(20, 20), Black);
    eval("MissionGroup.delete();");
}

// ---- Mission area walls --------------------------------------------------------------------


TEST_F(EditTSCtrlTest, TheMissionAreaShowsAsWallsOnlyWithATerrain) {
    makeEditView(false);
    // The area is x, y, width and height, so it spans x from -2 to 2 and y from 5 to 15.
    eval("new MissionArea(MissionArea) { area = \"-2 5 4 10\"; };");
    // The wall along y = 5 faces the camera, from its height up.
    EXPECT_EQ(frame().at(160, 60), Black);

    writeTerrain(mFolder, "terrains/flat.ter", [](U32, U32) { return U16(0); });
    eval("new TerrainBlock(Terrain) { terrainFile = \"terrains/flat.ter\"; };");
    ASSERT_NE(Sim::lookupObject("Terrain"), nullptr);
    // Alpha 128 over the black background blends to a red of about 128; the tolerance of 2 allows
    // for rounding.
    eval("EditView.missionAreaFillColor = \"255 0 0 128\";");
    WindowPixels pixels = frame();
    EXPECT_EQ(pixels.at(160, 60).green, 0);
    EXPECT_NEAR(pixels.at(160, 60).red, 128, 2);
    // Below the camera's height there is no wall; beside the area neither.
    EXPECT_EQ(pixels.at(160, 200), Black);
    // The near wall reaches 2 units sideways at distance 5, which is 160 * 2 / 5 = 64 pixels, or
    // columns 96 to 224. Column 40 is well outside.
    EXPECT_EQ(pixels.at(40, 60), Black);

    eval("EditView.renderMissionArea = false;");
    EXPECT_EQ(eval("return EditView.renderMissionArea;"), "0");
    EXPECT_EQ(frame().at(160, 60), Black);
    eval("Terrain.delete(); MissionArea.delete();");
}
