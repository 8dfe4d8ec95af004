// The world editor driven by the mouse over a canvas: clicks and their callbacks, the gizmo's
// axes under the mouse, and the move, rotate and scale drags with their snapping.
#include "guiGLSupport.h"
#include "worldEditorFixture.h"

#include "math/mathBackend.h"
#include "platform/inputEvent.h"

#include <cmath>

namespace {

constexpr U8 Shift = InputEvent::LShift;
constexpr U8 Ctrl = InputEvent::LControl;
constexpr U8 Alt = InputEvent::LAlt;

class WorldEditorMouseTest : public WorldEditorTest {
protected:
    void SetUp() override {
        WorldEditorTest::SetUp();
        // Every callback appends "name id;" to $log.
        for (const char* name : {"onSelect", "onUnSelect", "onClick", "onDblClick",
                                 "onClearSelection", "onEndDrag"}) {
            eval(std::string("function WorldEditor::") + name + "(%this, %id) { $log = $log @ \"" +
                 name + " \" @ %id @ \";\"; }");
        }
        eval("$log = \"\";");
    }
    void TearDown() override {
        eval("$log = \"\";");
        WorldEditorTest::TearDown();
    }
    std::string takeLog() {
        std::string log = eval("return $log;");
        eval("$log = \"\";");
        return log;
    }
    static std::string id(SimObject* object) { return std::to_string(object->getId()); }
    // Presses at from, moves through the points and releases, all with the modifiers; a
    // frame after each step keeps the gizmo where the display puts it.
    void drag(const Point2I& from, std::initializer_list<Point2I> through, U8 modifiers = 0) {
        CanvasInput input(mCanvas);
        input.moveTo(from, modifiers);
        frame();
        pressOnce(modifiers);
        for (const Point2I& point : through) {
            input.moveTo(point, modifiers);
            frame();
        }
        input.release(0, modifiers);
    }
    void click(const Point2I& at, U8 modifiers = 0) {
        CanvasInput input(mCanvas);
        input.moveTo(at, modifiers);
        pressOnce(modifiers);
        input.release(0, modifiers);
    }
    // A left press that is never a double click: a right click comes between.
    void pressOnce(U8 modifiers) {
        CanvasInput input(mCanvas);
        input.press(1);
        input.release(1);
        input.press(0, modifiers);
    }
    // Where the gizmo's first axis shows, 60 percent along it.
    Point2I gizmoGrip() {
        Point3F screen;
        EXPECT_TRUE(mEditor->projectToScreen(
            mEditor->gizmoOrigin() + mEditor->gizmoAxisVector(0) * (mEditor->gizmoLength() * 0.6f),
            &screen));
        return Point2I(S32(std::lround(screen.x)), S32(std::lround(screen.y)));
    }
    static void turn(SceneObject* object, const Point3F& euler) {
        Matrix44F transform;
        MathBackend::eulerToMatrix(euler, transform);
        transform.setColumn(3, object->getPosition());
        object->setTransform(transform);
    }
};

} // namespace

TEST_F(WorldEditorMouseTest, ClicksChangeTheSelectionAndReportIt) {
    SceneObject* a = serverBox(Point3F(0, 10, 0), Point3F(1, 1, 1));
    SceneObject* b = serverBox(Point3F(-4, 10, 0), Point3F(1, 1, 1));
    mEditor->axisGizmoActive = false;
    const Point2I onA(160, 120), onB(96, 120), empty(300, 20);

    click(onA);
    EXPECT_EQ(takeLog(), "onSelect " + id(a) + ";onClick " + id(a) + ";");
    // Another object: every selected one is reported unselected first.
    click(onB);
    EXPECT_EQ(takeLog(), "onUnSelect " + id(a) + ";onSelect " + id(b) + ";onClick " + id(b) + ";");
    // Shift toggles membership.
    click(onA, Shift);
    click(onB, Shift);
    EXPECT_EQ(takeLog(), "onSelect " + id(a) + ";onClick " + id(a) + ";onUnSelect " + id(b) +
                             ";onClick " + id(b) + ";");
    ASSERT_EQ(mEditor->selection().size(), 1u);
    EXPECT_EQ(mEditor->selection()[0], a);
    // A click on a selected object keeps the selection.
    click(onA);
    EXPECT_EQ(takeLog(), "onClick " + id(a) + ";");

    // Locked: the click still reports, nothing changes, empty space starts no rectangle.
    mEditor->selectionLocked = true;
    click(onB);
    EXPECT_EQ(takeLog(), "onClick " + id(b) + ";");
    CanvasInput input(mCanvas);
    input.moveTo(empty);
    pressOnce(0);
    EXPECT_FALSE(mEditor->dragRectActive());
    input.release();
    EXPECT_EQ(mEditor->selection().size(), 1u);
    mEditor->selectionLocked = false;

    // Empty space clears without callbacks.
    click(empty);
    EXPECT_EQ(mEditor->selection().size(), 0u);
    EXPECT_EQ(takeLog(), "onClearSelection ;");
}

TEST_F(WorldEditorMouseTest, ASecondQuickPressIsADoubleClickAndRedirectsGoElsewhere) {
    SceneObject* a = serverBox(Point3F(0, 10, 0), Point3F(1, 1, 1));
    mEditor->axisGizmoActive = false;
    CanvasInput input(mCanvas);
    input.moveTo(160, 120);
    pressOnce(0);
    input.release();
    input.press();
    input.release();
    EXPECT_EQ(takeLog(), "onSelect " + id(a) + ";onClick " + id(a) + ";onDblClick " + id(a) + ";");

    eval("new ScriptObject(Receiver);"
         "function Receiver::onClick(%this, %id) { $log = $log @ \"redirected \" @ %id @ \";\"; }");
    eval("Editor.redirectConsole(Receiver.getId());");
    click(Point2I(160, 120));
    EXPECT_EQ(takeLog(), "redirected " + id(a) + ";");
    eval("Receiver.delete();");
}

TEST_F(WorldEditorMouseTest, TheCursorShowsWhatIsUnderTheMouse) {
    serverBox(Point3F(0, 10, 0), Point3F(1, 1, 1));
    CanvasInput input(mCanvas);
    GuiCursor* cursor = nullptr;
    bool shown = false;
    const struct {
        Point2I at;
        U32 cursor;
    } cases[] = {{{160, 120}, WorldEditor::HandCursor}, {{20, 20}, WorldEditor::ArrowCursor}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.x);
        input.moveTo(c.at);
        mEditor->cursorQuery3D(mEditor->lastMouseEvent3D(), cursor, shown);
        EXPECT_EQ(cursor, mEditor->cursor(c.cursor));
        EXPECT_TRUE(shown);
    }
    mEditor->mouseLeave3D(mEditor->lastMouseEvent3D());
    EXPECT_EQ(mEditor->currentCursor(), mEditor->cursor(WorldEditor::DefaultCursor));
}

TEST_F(WorldEditorMouseTest, TheGizmoAxisUnderTheMouseIsFoundUnlessAnEarlierAxisFacesTheEye) {
    SceneObject* box = serverBox(Point3F(0, 10, 0), Point3F(0.2f, 0.2f, 0.2f));
    mEditor->selection().add(box);
    frame();
    // 10 units away at 200 of 320 pixels: 6.25 units long.
    EXPECT_NEAR(mEditor->gizmoLength(), 6.25f, 1e-3f);
    // Rotations of the single object turn the gizmo's axes with it. The mouse goes 60
    // percent along the aimed axis, or to an empty corner.
    const struct {
        const char* name;
        Point3F euler;
        S32 aim;
        S32 axis;
    } cases[] = {
        // World axes: y faces the eye, so neither it nor z can be hit.
        {"x", {0, 0, 0}, 0, 0},
        {"z behind y", {0, 0, 0}, 2, -1},
        {"off every axis", {0, 0, 0}, -1, -1},
        // Turned a quarter about x: y points up or down, z towards the eye.
        {"y upright", {1.5707963f, 0, 0}, 1, 1},
        {"x still", {1.5707963f, 0, 0}, 0, 0},
        // Turned a quarter about z: x faces the eye and hides the rest.
        {"x faces the eye", {0, 0, 1.5707963f}, 1, -1},
        {"z after it", {0, 0, 1.5707963f}, 2, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        turn(box, c.euler);
        frame();
        Point2I at(300, 20);
        if (c.aim >= 0) {
            Point3F screen;
            ASSERT_TRUE(mEditor->projectToScreen(mEditor->gizmoOrigin() +
                                                     mEditor->gizmoAxisVector(U32(c.aim)) *
                                                         (mEditor->gizmoLength() * 0.6f),
                                                 &screen));
            at.set(S32(std::lround(screen.x)), S32(std::lround(screen.y)));
        }
        CanvasInput(mCanvas).moveTo(at);
        EXPECT_EQ(mEditor->gizmoHitTest(mEditor->lastMouseEvent3D()), c.axis >= 0);
        EXPECT_EQ(mEditor->gizmoAxis(), c.axis);
        if (c.axis >= 0) {
            EXPECT_EQ(mEditor->currentCursor(), mEditor->cursor(WorldEditor::HandCursor));
            EXPECT_EQ(mEditor->mouseOverObject(), nullptr);
        }
    }
}

TEST_F(WorldEditorMouseTest, GizmoMovesFollowTheAxisAndSnapToTheGrid) {
    const struct {
        const char* name;
        bool two;
        U8 modifiers;
        bool snap;
        S32 pixels;
        Point3F moved; // of the first object
    } cases[] = {
        {"two along world x", true, 0, false, 50, {10, 0, 0}},
        {"two snapped short", true, 0, true, 20, {0, 0, 0}},
        {"two snapped", true, 0, true, 30, {10, 0, 0}},
        {"one with Shift along world x", false, Shift, false, 20, {4, 0, 0}},
        {"one with Shift snapped", false, Shift, true, 30, {10, 0, 0}},
        // A single object moves along its own x, which is turned upright.
        {"one along its own axis", false, 0, false, 50, {0, 0, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mEditor->snapToGrid = c.snap;
        SceneObject* first = serverBox(Point3F(c.two ? -2.5f : 0, 10, 0), Point3F(0.3f, 0.3f, 0.3f));
        SceneObject* second = c.two ? serverBox(Point3F(2.5f, 10, 0), Point3F(0.3f, 0.3f, 0.3f))
                                    : nullptr;
        if (!c.two) {
            // Its own x axis points up or down; Shift shows the world's axes instead.
            turn(first, Point3F(0, 1.5707963f, 0));
        }
        mEditor->selection().clear();
        mEditor->selection().add(first);
        if (second) {
            mEditor->selection().add(second);
        }
        CanvasInput(mCanvas).moveTo(20, 20, c.modifiers);
        frame();
        const Point2I grip = gizmoGrip();
        const Point3F before = first->getPosition();
        drag(grip, {Point2I(grip.x + c.pixels / 2, grip.y), Point2I(grip.x + c.pixels, grip.y)},
             c.modifiers);
        const Point3F moved = first->getPosition() - before;
        EXPECT_NEAR(moved.x, c.moved.x, 1e-3f);
        EXPECT_NEAR(moved.y, c.moved.y, 1e-3f);
        EXPECT_NEAR(std::fabs(moved.z), std::fabs(c.moved.z), 1e-3f);
        if (second) {
            EXPECT_NEAR(second->getPosition().x - 2.5f, moved.x, 1e-3f);
        }
        // The drag left one undo record of where it started.
        EXPECT_EQ(mEditor->undoCount(), 1u);
        mEditor->undo();
        EXPECT_NEAR((first->getPosition() - before).length(), 0.0f, 1e-4f);
        mEditor->selection().clear();
        first->deleteSelf();
        if (second) {
            second->deleteSelf();
        }
    }
}

TEST_F(WorldEditorMouseTest, DragsWithoutTheGizmoMoveOverThePlaneOrUpAndDown) {
    SceneObject* box = serverBox(Point3F(0, 10, 0), Point3F(1, 1, 1));
    // A wall behind, its face at y = 19.
    serverBox(Point3F(0, 20, 0), Point3F(5, 1, 5));
    mEditor->axisGizmoActive = false;
    click(Point2I(152, 128));
    takeLog();
    const struct {
        const char* name;
        U8 modifiers;
        bool planar;
        Point2I to;
        Point3F moved;
    } cases[] = {
        // The point held follows the cursor over the horizontal plane through it.
        {"over the plane", 0, true, {168, 128}, {0.9f, 0, 0}},
        // With Ctrl the point held rises under the cursor.
        {"up under the cursor", Ctrl, true, {152, 112}, {0, 0, 0.9f}},
        // Without planar movement Ctrl lifts by the leftward mouse travel.
        {"up by travel", Ctrl, false, {142, 128}, {0, 0, 2}},
        // Without either the point held goes onto whatever else the ray meets.
        {"onto what lies behind", 0, false, {168, 128}, {1.4f, 10, -0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mEditor->planarMovement = c.planar;
        Matrix44F home;
        home.setColumn(3, Point3F(0, 10, 0));
        box->setTransform(home);
        drag(Point2I(152, 128), {c.to}, c.modifiers);
        const Point3F moved = box->getPosition() - Point3F(0, 10, 0);
        EXPECT_NEAR(moved.x, c.moved.x, 0.05f);
        EXPECT_NEAR(moved.y, c.moved.y, 0.05f);
        EXPECT_NEAR(moved.z, c.moved.z, 0.05f);
        EXPECT_EQ(takeLog(), "onClick " + id(box) + ";onEndDrag " + id(box) + ";");
    }
}

TEST_F(WorldEditorMouseTest, APressThatChangesTheSelectionStartsNoDrag) {
    SceneObject* box = serverBox(Point3F(0, 10, 0), Point3F(1, 1, 1));
    mEditor->axisGizmoActive = false;
    drag(Point2I(152, 128), {Point2I(168, 128)});
    EXPECT_TRUE(mEditor->selection().contains(box));
    EXPECT_EQ(box->getPosition(), Point3F(0, 10, 0));
    EXPECT_EQ(mEditor->undoCount(), 0u);
}

TEST_F(WorldEditorMouseTest, AnyLockedObjectFreezesTheSelection) {
    SceneObject* a = serverBox(Point3F(-2.5f, 10, 0), Point3F(0.3f, 0.3f, 0.3f));
    SceneObject* b = serverBox(Point3F(2.5f, 10, 0), Point3F(0.3f, 0.3f, 0.3f));
    mEditor->selection().add(a);
    mEditor->selection().add(b);
    WorldEditor::setLocked(b, true);
    drag(Point2I(230, 120), {Point2I(280, 120)});
    EXPECT_EQ(a->getPosition(), Point3F(-2.5f, 10, 0));
    // The gizmo is drawn all red: its y axis shows no green.
    mEditor->renderPlane = false;
    mEditor->renderPlaneHashes = false;
    mEditor->renderObjHandle = false;
    mEditor->renderObjText = false;
    WindowPixels locked = frame();
    WorldEditor::setLocked(b, false);
    WindowPixels free = frame();
    EXPECT_GT(free.at(160, 80).blue, 200);
    EXPECT_LT(locked.at(160, 80).blue, 50);
    EXPECT_GT(locked.at(160, 80).red, 200);
}

TEST_F(WorldEditorMouseTest, AltDragsTurnAboutZSnappingTheAbsoluteAngle) {
    SceneObject* box = serverBox(Point3F(0, 10, 0), Point3F(1, 1, 1));
    mEditor->axisGizmoActive = false;
    mEditor->snapRotations = true;
    click(Point2I(152, 128));
    const struct {
        S32 pixels;
        F32 degrees;
    } cases[] = {{5, 0}, {30, 15}, {50, 30}, {-50, -30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixels);
        // Start at 6 degrees: the result lands on the steps all the same.
        turn(box, Point3F(0, 0, 0.1f));
        drag(Point2I(152, 128), {Point2I(152 + c.pixels / 2, 128), Point2I(152 + c.pixels, 128)},
             Alt);
        Point3F euler;
        box->getTransform().toEulerAngles(euler);
        EXPECT_NEAR(euler.z * 57.29578f, c.degrees, 1e-2f);
        EXPECT_NEAR(euler.x, 0.0f, 1e-4f);
        // The object turned about its own centre.
        EXPECT_NEAR((box->getPosition() - Point3F(0, 10, 0)).length(), 0.0f, 1e-4f);
    }
    // Unsnapped the angle follows the mouse: 0.01 radians a pixel.
    mEditor->snapRotations = false;
    turn(box, Point3F(0, 0, 0));
    drag(Point2I(152, 128), {Point2I(162, 128), Point2I(172, 128)}, Alt);
    Point3F euler;
    box->getTransform().toEulerAngles(euler);
    EXPECT_NEAR(std::fabs(euler.z), 0.2f, 1e-4f);
}

TEST_F(WorldEditorMouseTest, GizmoScalingStaysWithinTheFactorsAndNeedsOneObject) {
    const struct {
        const char* name;
        F32 scale;
        S32 pixels;
        bool two;
        F32 expected;
    } cases[] = {
        {"left enlarges", 1, -50, false, 1.5f},
        {"right shrinks", 1, 50, false, 0.5f},
        {"never below the least", 0.1f, 20, false, 0.1f},
        {"never above the most", 3990, -50, false, 4000},
        {"two objects do nothing", 1, -50, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* box = serverBox(Point3F(0, 10, 0), Point3F(0.1f, 0.1f, 0.1f));
        SceneObject* other = c.two ? serverBox(Point3F(0, 10, 0), Point3F(0.1f, 0.1f, 0.1f))
                                   : nullptr;
        box->setScale(Point3F(c.scale, 1, 1));
        mEditor->selection().clear();
        mEditor->selection().add(box);
        if (other) {
            mEditor->selection().add(other);
        }
        drag(Point2I(230, 120), {Point2I(230 + c.pixels, 120)}, Alt | Ctrl);
        EXPECT_NEAR(box->getScale().x, c.expected, 1e-3f);
        EXPECT_EQ(box->getScale().y, 1.0f);
        mEditor->selection().clear();
        box->deleteSelf();
        if (other) {
            other->deleteSelf();
        }
    }
}

TEST_F(WorldEditorMouseTest, DraggingAFaceMovesItAndKeepsTheOppositeFace) {
    // The box's left face, seen at pixels 204 .. 213, lies at x = 3.
    SceneObject* box = serverBox(Point3F(4, 10, 0), Point3F(1, 1, 1));
    mEditor->axisGizmoActive = false;
    click(Point2I(208, 120));
    drag(Point2I(208, 120), {Point2I(212, 120)}, Alt | Ctrl);
    // The face follows the cursor to x = 3.25; the right face stays at 5.
    const F32 scale = box->getScale().x;
    EXPECT_NEAR(scale, 0.875f, 0.02f);
    EXPECT_NEAR(box->getPosition().x + scale, 5.0f, 1e-3f);
    EXPECT_EQ(box->getScale().y, 1.0f);
}

TEST_F(WorldEditorMouseTest, ThePopupShowsTheHeldObjectsNumbers) {
    SceneObject* box = serverBox(Point3F(0, 10, 0), Point3F(1, 0.5f, 1.5f));
    mEditor->axisGizmoActive = false;
    click(Point2I(152, 128));
    CanvasInput input(mCanvas);
    const struct {
        U8 modifiers;
        const char* text;
    } cases[] = {
        {Alt, "x: 1.000, y: 0.000, z: 0.000, a: 0.000"},
        {Alt | Ctrl, "w: 2.000, h: 1.000, d: 3.000"},
        {0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        input.moveTo(152, 128, c.modifiers);
        pressOnce(c.modifiers);
        frame();
        EXPECT_EQ(mEditor->lastPopupText(), c.text);
        input.release(0, c.modifiers);
        input.moveTo(20, 20);
        input.moveTo(152, 128);
    }
    // In move mode the popup waits for the drag, then shows the selection's centre.
    input.moveTo(152, 128);
    pressOnce(0);
    input.moveTo(168, 128);
    frame();
    const Point3F centre = box->getPosition();
    char expected[128];
    std::snprintf(expected, sizeof(expected), "x: %0.3f, y: %0.3f, z: %0.3f", centre.x, centre.y,
                  centre.z);
    EXPECT_EQ(mEditor->lastPopupText(), expected);
    input.release();
    frame();
    EXPECT_EQ(mEditor->lastPopupText(), "");
}

TEST_F(WorldEditorMouseTest, ScaleModeHighlightsTheFaceUnderTheMouse) {
    // The box's near face spans 144 .. 176; its left face shows at 204 .. 213 of the second.
    SceneObject* box = serverBox(Point3F(0, 10, 0), Point3F(1, 1, 1));
    mEditor->axisGizmoActive = false;
    mEditor->renderPlane = false;
    mEditor->renderPlaneHashes = false;
    mEditor->renderObjHandle = false;
    mEditor->objSelectFillAlpha = 0;
    mEditor->faceSelectColor = ColorI(0, 0, 255, 255);
    mEditor->selection().add(box);
    CanvasInput input(mCanvas);
    const struct {
        const char* name;
        U8 modifiers;
        bool lit;
    } cases[] = {{"scale", Alt | Ctrl, true}, {"rotate", Alt, false}, {"move", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The canvas reports only moves that change the point.
        input.moveTo(20, 20, c.modifiers);
        input.moveTo(150, 126, c.modifiers);
        EXPECT_EQ(frame().at(150, 126) == ColorI(0, 0, 255, 255), c.lit);
    }
    // Two selected objects: no face is lit.
    SceneObject* other = serverBox(Point3F(4, 10, 0), Point3F(1, 1, 1));
    mEditor->selection().add(other);
    input.moveTo(20, 20, Alt | Ctrl);
    input.moveTo(150, 126, Alt | Ctrl);
    EXPECT_NE(frame().at(150, 126), ColorI(0, 0, 255, 255));
    // Over the second box's left face, that face is lit and not its near one.
    mEditor->selection().remove(box);
    input.moveTo(208, 120, Alt | Ctrl);
    WindowPixels side = frame();
    EXPECT_EQ(side.at(208, 120), ColorI(0, 0, 255, 255));
    EXPECT_NE(side.at(230, 120), ColorI(0, 0, 255, 255));
}

TEST(WorldEditorSnap, NearestMultipleWithHalvesTowardZero) {
    const struct {
        F32 value, step, snapped;
    } cases[] = {
        {7, 10, 10},     {-7, 10, -10}, {5, 10, 0},      {-5, 10, 0},  {14.9f, 10, 10},
        {15.1f, 10, 20}, {-23, 10, -20}, {-27, 10, -30}, {3, 0, 3},    {22.5f, 15, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " by " << c.step);
        EXPECT_NEAR(WorldEditor::snapValue(c.value, c.step), c.snapped, 1e-4f);
    }
}

TEST_F(WorldEditorMouseTest, PointsSnapOnlyWithTheGridOnAndPerComponent) {
    mEditor->gridSize = Point3F(10, 0, 4);
    EXPECT_EQ(mEditor->snapPoint(Point3F(7, 7, 7)), Point3F(7, 7, 7));
    mEditor->snapToGrid = true;
    EXPECT_EQ(mEditor->snapPoint(Point3F(7, 7, 7)), Point3F(10, 7, 8));
}

TEST_F(WorldEditorMouseTest, LabelsSitUnderTheirHandlesAndThePopupUnderTheCursor) {
    writeTestFont();
    eval("new GuiControlProfile(Look) { fontType = \"Test\"; fontSize = 12; };"
         "Editor.profile = Look; Editor.objTextFormat = \"ab\";");
    // The hand cursor's bitmap is 24 high, its hot spot 4 down.
    writeBitmapArray("art/hand.png", 16, 24, {RectI(0, 0, 16, 24)});
    eval("EditorHandCursor.delete();"
         "new GuiCursor(EditorHandCursor) { bitmapName = \"art/hand\"; hotSpot = \"0 4\"; };");
    mEditor->deleteSelf();
    mEditor = static_cast<WorldEditor*>(makeView("Editor", "WorldEditor", RectI(0, 0, 320, 240)));
    ASSERT_NE(mEditor, nullptr);
    eval("Editor.profile = Look; Editor.objTextFormat = \"ab\";");
    mEditor->axisGizmoActive = false;
    SceneObject* box = serverBox(Point3F(0, 10, 0), Point3F(1, 1, 1));

    mEditor->renderObjHandle = false;
    Point2F plain;
    {
        TextCalls calls;
        frame();
        ASSERT_EQ(calls.corners.size(), 1u);
        plain = calls.corners[0];
    }
    // A handle puts the label's middle under the point, its top 3 pixels down: "ab" is 20
    // pixels wide.
    mEditor->renderObjHandle = true;
    {
        TextCalls calls;
        frame();
        ASSERT_EQ(calls.corners.size(), 1u);
        EXPECT_EQ(calls.corners[0].x, plain.x - 10);
        EXPECT_EQ(calls.corners[0].y, plain.y + 3);
    }
    // The popup: centred on the mouse, its top below the cursor's bitmap.
    mEditor->renderObjHandle = false;
    mEditor->selection().add(box);
    CanvasInput input(mCanvas);
    input.moveTo(152, 128, Alt);
    pressOnce(Alt);
    {
        TextCalls calls;
        frame();
        ASSERT_EQ(calls.corners.size(), 2u);
        const std::string text = mEditor->lastPopupText();
        const F32 half = F32(text.size() * 10 / 2);
        EXPECT_EQ(calls.corners[1].x - plain.x, 152 - half - 160);
        EXPECT_EQ(calls.corners[1].y - plain.y, 128 + 24 - 4 - 120);
    }
    input.release(0, Alt);
}
