// The world editor over the local pair: boxes in the server's world picked through the ray
// of the mouse over a canvas, the ignore list, the selection's marks on objects and their
// ghosts, its centres and whole-set changes, and object labels.
#include "worldEditorFixture.h"

#include "console/sim.h"
#include "game/simPath.h"
#include "core/stringTable.h"
#include "platform/inputEvent.h"

#include <cstdlib>

#include <string>


// Drives a world editor view with script assignments, mouse events and drawn frames, then checks
// picks, selection state, label text and single pixels. Boxes are placed in the server's world
// ahead of the viewer, and a mouse position on the 320 by 240 view becomes a ray that may pick one
// of them. Objects put into the selection change what later frames draw, so a test changes a field
// or the selection, draws a frame and reads its pixels or its arrow and grid line counts. The
// steps of a test share one editor, so settings carry over from step to step.
TEST_F(WorldEditorTest, StartsWithTheDefaultFieldsAndCursor) {
    EXPECT_EQ(eval("return Editor.dropType;"), "screenCenter");
    EXPECT_EQ(eval("return Editor.objTextFormat;"), "$id$: $name$");
    EXPECT_EQ(eval("return Editor.gridColor;"), "255 255 255 20");
    EXPECT_EQ(eval("return Editor.projectDistance;"), "2000");
    EXPECT_EQ(eval("return Editor.selectType;"), "-1");
    EXPECT_EQ(mEditor->currentCursor(), Sim::lookupObject("DefaultCursor"));
    EXPECT_EQ(mEditor->cursor(WorldEditor::ScaleCursor), Sim::lookupObject("EditorRotateCursor"));
    // Each selection is a registered object without a name.
    EXPECT_NE(mEditor->selection().getId(), 0u);
    EXPECT_EQ(mEditor->selection().getObjectName(), nullptr);
}

TEST_F(WorldEditorTest, TheMouseRayPicksTheNearestServerObjectNotTheControlObject) {
    // The last argument is a half extent. Column 160 looks straight along +y, while column 120
    // drifts 40 / 160 = 0.25 sideways per unit ahead. At y = 10 that ray is at x = -2.5, past the
    // near box's 1, and at y = 29 it is at -7.25, within the far box's 12.
    SceneObject* near = serverBox(Point3F(0, 10, 0), Point3F(1, 1, 1));
    SceneObject* far = serverBox(Point3F(0, 30, 0), Point3F(12, 1, 12));
    // The flag switches between the editor's own ray test on each object and the container's ray
    // cast. Both paths must agree on the picks.
    for (bool boxes : {true, false}) {
        SCOPED_TRACE(boxes);
        mEditor->boundingBoxCollision = boxes;
        EXPECT_EQ(pickAt(160, 120), near);
        // Left of the near box only the far one lies on the ray.
        EXPECT_EQ(pickAt(120, 120), far);
        EXPECT_EQ(pickAt(2, 2), nullptr);
        // A pick may not leave the viewer's collision switched off. The count must be back at
        // zero, or later rays would go on missing the viewer.
        EXPECT_EQ(mViewer->collisionOffCount(), 0u);
    }
    // The ray now ends 20 units out, short of the far box, whose near face is at y = 29.
    mEditor->projectDistance = 20.0f;
    EXPECT_EQ(pickAt(120, 120), nullptr);
    // The long range is restored so that the type mask alone explains the next miss. The default
    // mask of -1 has all bits set and lets any type through, but the box does not carry
    // UsableObjectType.
    mEditor->projectDistance = 2000.0f;
    mEditor->selectType = S32(UsableObjectType);
    EXPECT_EQ(pickAt(160, 120), nullptr);
}

TEST_F(WorldEditorTest, APickOfATurnedObjectGivesTheFacesNormalInWorldSpace) {
    SceneObject* box = serverBox(Point3F(0, 10, 0), Point3F(1, 1, 1));
    Matrix44F turned; // a quarter turn about z
    // The object's x axis becomes world +y and its y axis world -x, so the face towards the viewer
    // is the object's own -x face. A pick that forgot to rotate the normal would report (-1, 0, 0)
    // instead of (0, -1, 0).
    turned.setColumn(0, Point3F(0, 1, 0));
    turned.setColumn(1, Point3F(-1, 0, 0));
    turned.setColumn(3, Point3F(0, 10, 0));
    box->setTransform(turned);
    for (bool boxes : {true, false}) {
        SCOPED_TRACE(boxes);
        mEditor->boundingBoxCollision = boxes;
        CanvasInput(mCanvas).moveTo(160, 120);
        RayHitInfo hit;
        ASSERT_TRUE(mEditor->pick(mEditor->lastMouseEvent3D(), &hit));
        EXPECT_EQ(hit.object, box);
        // The face the viewer looks at faces back along -y, whatever the turn.
        EXPECT_NEAR(hit.normal.x, 0.0f, 1e-5f);
        EXPECT_NEAR(hit.normal.y, -1.0f, 1e-5f);
        EXPECT_NEAR(hit.normal.z, 0.0f, 1e-5f);
    }
}

TEST_F(WorldEditorTest, TheIgnoreListHidesClassesFromPicking) {
    SceneObject* box = serverBox(Point3F(0, 10, 0), Point3F(1, 1, 1));
    // An object is ignored when toggle and flag differ, and an unlisted class counts as flag
    // false. With toggle true and nothing listed the box is hidden; listing it with flag true
    // brings it back. The toggle thus turns the list of hidden classes into a list of pickable
    // ones.
    const struct {
        bool toggle;
        bool listed;
        bool flag;
        bool picked;
    } cases[] = {
        {false, false, false, true}, {false, true, true, false}, {false, true, false, true},
        {true, false, false, false}, {true, true, true, true},   {true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.toggle << c.listed << c.flag);
        // Each case gets a new editor, so ignore entries from the case before cannot leak into it.
        WorldEditor* editor = static_cast<WorldEditor*>(makeView("Other", "WorldEditor",
                                                                 RectI(0, 0, 320, 240)));
        mEditor = editor;
        mCanvas->renderScreen(false);
        editor->toggleIgnoreList = c.toggle;
        if (c.listed) {
            // The lower-case spelling must still match the class SceneObject, so class names are
            // compared without regard to case.
            editor->ignoreObjClass("sceneobject", c.flag);
        }
        EXPECT_EQ(editor->isIgnored(box), !c.picked);
        for (bool boxes : {true, false}) {
            editor->boundingBoxCollision = boxes;
            EXPECT_EQ(pickAt(160, 120), c.picked ? box : nullptr);
        }
        editor->deleteSelf();
    }
}

TEST_F(WorldEditorTest, TheSelectionMarksObjectsAndTheirGhosts) {
    WorldEditor::Selection& selection = mEditor->selection();
    SceneObject* ghost = WorldEditor::ghostOf(mViewer);
    ASSERT_NE(ghost, nullptr);
    EXPECT_NE(ghost, mViewer);
    selection.add(mViewer);
    // The second add must change nothing. The set keeps one entry, and the single clear below is
    // enough to take the marks off both the object and its ghost.
    selection.add(mViewer);
    EXPECT_EQ(selection.size(), 1u);
    EXPECT_TRUE(mViewer->SimObject::isSelected());
    EXPECT_TRUE(ghost->SimObject::isSelected());
    selection.clear();
    EXPECT_FALSE(mViewer->SimObject::isSelected());
    EXPECT_FALSE(ghost->SimObject::isSelected());

    // The drag selection leaves marks alone; an unghosted object has no ghost.
    SceneObject* box = serverBox(Point3F(0, 10, 0), Point3F(1, 1, 1));
    EXPECT_EQ(WorldEditor::ghostOf(box), nullptr);
    mEditor->dragSelection().add(box);
    EXPECT_TRUE(mEditor->dragSelection().contains(box));
    EXPECT_FALSE(box->SimObject::isSelected());
}

TEST_F(WorldEditorTest, CentresRadiusAndWholeSetChanges) {
    WorldEditor::Selection& selection = mEditor->selection();
    // An empty set has no centre to measure from, and its radius must come out as zero.
    EXPECT_EQ(selection.boxRadius(), 0.0f);
    // Object boxes off their origins, so position and box centre differ.
    auto* a = new ColouredBox(Box3F(Point3F(0, 0, 0), Point3F(2, 2, 2)), ColorF(1, 0, 0, 1));
    ASSERT_TRUE(a->addToSim());
    auto* b = new ColouredBox(Box3F(Point3F(0, 0, 0), Point3F(2, 2, 2)), ColorF(1, 0, 0, 1));
    ASSERT_TRUE(b->addToSim());
    Matrix44F at;
    at.setColumn(3, Point3F(10, 0, 0));
    b->setTransform(at);
    // The scale stretches b's box to 4 units a side from its origin at x = 10, which puts its box
    // centre at (12, 2, 2) while its position stays (10, 0, 0).
    b->setScale(Point3F(2, 2, 2));
    selection.add(a);
    selection.add(b);
    EXPECT_EQ(selection.centroid(), Point3F(5, 0, 0));
    // Centres (1, 1, 1) and (12, 2, 2).
    EXPECT_EQ(selection.boxCentroid(), Point3F(6.5f, 1.5f, 1.5f));
    // The radius is the largest sum of a member's distance from the common centre and its half
    // diagonal. For b that is 5.545 + 3.464 = 9.009; a lies equally far away but adds just 1.732,
    // so b decides.
    const F32 reach = Point3F(2, 2, 2).length() + Point3F(5.5f, 0.5f, 0.5f).length();
    EXPECT_NEAR(selection.boxRadius(), reach, 1e-4f);
    EXPECT_EQ(mEditor->selectionCentre(), Point3F(6.5f, 1.5f, 1.5f));
    mEditor->objectsUseBoxCenter = false;
    EXPECT_EQ(mEditor->selectionCentre(), Point3F(5, 0, 0));

    selection.offset(Point3F(0, 3, 0));
    EXPECT_EQ(a->getPosition(), Point3F(0, 3, 0));
    EXPECT_EQ(selection.centroid(), Point3F(5, 3, 0));
    // Scaling multiplies each axis of a member's present scale, so b goes from (2, 2, 2) to (4, 2,
    // 6). Positions stay as they are, which the centroid (10, 3, 0) confirms once b is alone.
    selection.scale(Point3F(2, 1, 3));
    EXPECT_EQ(b->getScale(), Point3F(4, 2, 6));
    selection.disableCollision();
    EXPECT_EQ(a->collisionOffCount(), 1u);
    selection.enableCollision();
    EXPECT_EQ(b->collisionOffCount(), 0u);

    // A deleted member leaves the set.
    a->deleteSelf();
    EXPECT_EQ(selection.size(), 1u);
    EXPECT_EQ(selection.centroid(), Point3F(10, 3, 0));
    b->deleteSelf();
    EXPECT_EQ(selection.size(), 0u);
}

TEST_F(WorldEditorTest, LabelsReplaceDollarKeywords) {
    auto* box = new ColouredBox(Box3F(Point3F(0, 0, 0), Point3F(1, 1, 1)), ColorF(1, 0, 0, 1));
    // A fixed id makes the expected label text known beforehand.
    ASSERT_TRUE(box->addToSimWithId(1234));
    const std::string id = "1234";
    // Text between two dollar signs is a keyword. An unknown or empty one is replaced by nothing,
    // and one that is never closed swallows the rest, so "a $id$ b $name" stops after "b ". A
    // missing name is written as "(null)".
    const struct {
        const char* format;
        std::string text;
    } cases[] = {
        {"$id$-$class$", id + "-SceneObject"},
        {"$id$: $name$", id + ": (null)"},
        {"a $id$ b $name", "a " + id + " b "},
        {"$unknown$text", "text"},
        {"$$x", "x"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        eval(std::string("Editor.objTextFormat = \"") + c.format + "\";");
        EXPECT_EQ(mEditor->objectText(box), c.text);
    }
    box->setObjectName("Crate");
    eval("Editor.objTextFormat = \"$name$\";");
    EXPECT_EQ(mEditor->objectText(box), "Crate");
    // Labels are cut at 1023 characters, so a longer format is shortened and does not fail.
    eval(std::string("Editor.objTextFormat = \"") + std::string(1500, 'x') + "\";");
    EXPECT_EQ(mEditor->objectText(box).size(), 1023u);
    box->deleteSelf();
}

TEST_F(WorldEditorTest, SelectedAndHiddenObjectsShowTheirBoxes) {
    // A box 10 ahead whose near face covers pixels 144 .. 176 both ways.
    SceneObject* box = serverBox(Point3F(0, 10, 0), Point3F(1, 1, 1));
    // The plane, its hashes, the object handle and the gizmo could all draw over the sampled
    // pixels, so they are turned off before the background is taken.
    mEditor->renderPlane = false;
    mEditor->renderPlaneHashes = false;
    mEditor->renderObjHandle = false;
    mEditor->axisGizmoActive = false;
    const ColorI background = frame().at(160, 120);
    const ColorI edgeBefore = frame().at(176, 120);

    // Selected with faces: the near (-y) face is shaded green over the middle.
    mEditor->selection().add(box);
    WindowPixels filled = frame();
    EXPECT_GT(filled.at(160, 120).green, filled.at(160, 120).red);
    EXPECT_NE(filled.at(160, 120), background);
    // The red outline under the translucent outer fill.
    EXPECT_GT(filled.at(176, 120).red, filled.at(176, 120).green);

    // Face alpha 0: only outlines, the middle untouched.
    mEditor->objSelectFillAlpha = 0;
    WindowPixels outlined = frame();
    EXPECT_EQ(outlined.at(160, 120), background);
    EXPECT_EQ(outlined.at(176, 120).red, 255);

    // An empty selection draws nothing; a hidden object a faint box.
    mEditor->selection().clear();
    EXPECT_EQ(frame().at(176, 120), edgeBefore);
    // Hiding is a field on the object, not an editor state, and the box is drawn although nothing
    // is selected. The ignore list below still wins over it.
    box->setFieldByName(internString("noShow"), nullptr, "1");
    WindowPixels hidden = frame();
    EXPECT_NE(hidden.at(160, 120), background);
    EXPECT_NE(hidden.at(160, 120), filled.at(160, 120));
    mEditor->ignoreObjClass("SceneObject", true);
    EXPECT_EQ(frame().at(160, 120), background);
}

TEST_F(WorldEditorTest, ThePlaneLiesAtTheSelectionCentre) {
    // A box below the eye: the plane at its centre covers the lower half of the view.
    SceneObject* box = serverBox(Point3F(0, 10, -2), Point3F(0.1f, 0.1f, 0.1f));
    mEditor->renderPlaneHashes = false;
    mEditor->axisGizmoActive = false;
    // An opaque colour makes a covered pixel's blue exactly 255, with no background mixed in.
    mEditor->gridColor = ColorI(0, 0, 255, 255);
    // Row 200 looks down 80 / 160 = 0.5 per unit ahead, so its ray meets the plane at z = -2 four
    // units out. Row 40 looks up and can never reach it.
    const ColorI before = frame().at(160, 200);
    mEditor->selection().add(box);
    WindowPixels pixels = frame();
    EXPECT_NE(pixels.at(160, 200), before);
    EXPECT_EQ(pixels.at(160, 200).blue, 255);
    EXPECT_NE(pixels.at(160, 40).blue, 255);
}

TEST_F(WorldEditorTest, TheDragRectangleGathersUnselectedObjectsWhoseCentresItHolds) {
    // Centres project to (160, 120) and (120, 120).
    SceneObject* middle = serverBox(Point3F(0, 10, 0), Point3F(0.5f, 0.5f, 0.5f));
    SceneObject* left = serverBox(Point3F(-2.5f, 10, 0), Point3F(0.5f, 0.5f, 0.5f));
    // The rectangle may be dragged in any direction, and its right edge is exclusive. From 100 to
    // 160 it holds columns 100 to 159 and misses the centre at 160, while from 161 back to 100 it
    // reaches column 160 and holds it.
    const struct {
        Point2I from, to;
        bool middle;
        bool left;
    } cases[] = {
        {{150, 110}, {170, 130}, true, false},
        {{161, 140}, {100, 100}, true, true},
        {{100, 100}, {160, 140}, false, true},
        {{161, 100}, {211, 150}, false, false},
    };
    CanvasInput input(mCanvas);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << " " << c.to.x);
        input.moveTo(c.from);
        // The presses begin on empty background, since the middle box reaches about 8 pixels from
        // (160, 120). A press without Shift must also drop the old selection: the second case
        // selects both boxes, yet the third gathers the left one again, which a selected object
        // could not do.
        input.press();
        input.moveTo(c.to);
        frame();
        // The drag set has to be read before the release, which hands it to the selection and
        // empties it.
        EXPECT_EQ(mEditor->dragRect().extent.x, std::abs(c.to.x - c.from.x));
        EXPECT_EQ(mEditor->dragSelection().contains(middle), c.middle);
        EXPECT_EQ(mEditor->dragSelection().contains(left), c.left);
        input.release();
        // The gathered objects become the selection.
        EXPECT_FALSE(mEditor->dragRectActive());
        EXPECT_EQ(mEditor->dragSelection().size(), 0u);
        EXPECT_EQ(mEditor->selection().contains(middle), c.middle);
        EXPECT_EQ(mEditor->selection().contains(left), c.left);
    }
    // With Shift the selection stays, and a selected object never joins the rectangle's set.
    mEditor->selection().clear();
    mEditor->selection().add(left);
    input.moveTo(100, 100, InputEvent::LShift);
    input.press(0, InputEvent::LShift);
    input.moveTo(200, 140, InputEvent::LShift);
    frame();
    EXPECT_TRUE(mEditor->dragSelection().contains(middle));
    EXPECT_FALSE(mEditor->dragSelection().contains(left));
    EXPECT_TRUE(mEditor->selection().contains(left));
    input.release();
}

TEST_F(WorldEditorTest, MarkedPathsShowArrowsEveryTwoUnits) {
    // The markers are declared out of order on purpose. By seqNum the path runs 0, 10, 20 and is
    // 20 units long; in declaration order it would run 0, 20, 10 and measure 30, giving 15 arrows.
    // The extra group shows that paths are found below nested groups too.
    eval("new SimGroup(MissionGroup) { new SimGroup(Inner) { new Path(Route) { isLooping = false;"
         "  new Marker(M1) { position = \"0 10 0\"; seqNum = 1; smoothingType = 0; };"
         "  new Marker(M3) { position = \"20 10 0\"; seqNum = 3; smoothingType = 0; };"
         "  new Marker(M2) { position = \"10 10 0\"; seqNum = 2; smoothingType = 0; };"
         "}; }; };");
    Path* route = dynamic_cast<Path*>(Sim::lookupObject("Route"));
    ASSERT_NE(route, nullptr);
    frame();
    EXPECT_EQ(mEditor->lastPathArrows(), 0u);
    // A selected marker marks its path: 20 units from the first marker to the last.
    mEditor->selection().add(dynamic_cast<SceneObject*>(Sim::lookupObject("M2")));
    frame();
    EXPECT_EQ(mEditor->lastPathArrows(), 10u);
    // Looping adds the closing leg back to the first marker.
    eval("Route.isLooping = true;");
    frame();
    // The closing leg from M3 back to M1 is another 20 units, so 40 units at one arrow per two
    // give 20.
    EXPECT_EQ(mEditor->lastPathArrows(), 20u);
    mEditor->selection().clear();
    eval("MissionGroup.delete();");
}

TEST_F(WorldEditorTest, HidingReachesTheGhostLockingOnlyTheServerObject) {
    SceneObject* ghost = WorldEditor::ghostOf(mViewer);
    ASSERT_NE(ghost, nullptr);
    const StringTableEntry noShow = internString("noShow");
    const StringTableEntry locked = internString("locked");
    WorldEditor::setHidden(mViewer, true);
    EXPECT_STREQ(mViewer->getFieldByName(noShow, nullptr), "1");
    EXPECT_STREQ(ghost->getFieldByName(noShow, nullptr), "1");
    WorldEditor::setHidden(mViewer, false);
    EXPECT_STREQ(ghost->getFieldByName(noShow, nullptr), "0");
    WorldEditor::setLocked(mViewer, true);
    EXPECT_STREQ(mViewer->getFieldByName(locked, nullptr), "true");
    // A field that was never set reads as an empty string, so this tells an untouched ghost from
    // one that was unlocked.
    EXPECT_STREQ(ghost->getFieldByName(locked, nullptr), "");
}

namespace {

// A box with a trigger's internal grid spacing.
class GridBox : public ColouredBox {
public:
    explicit GridBox(F32 side)
        : ColouredBox(Box3F(Point3F(0, 0, 0), Point3F(side, side, side)), ColorF(1, 0, 0, 1)) {}
    F32 editorGridSpacing() override { return 0.3f; }
};

} // namespace

TEST_F(WorldEditorTest, InternalGridsWidenPastThreeThousandLines) {
    mEditor->internalGridAxis[2] = true;
    // 2.95 / 0.3 gives 10 rows and columns; 30 / 0.3 would need 10,201 lines.
    for (F32 side : {2.95f, 30.0f}) {
        SCOPED_TRACE(side);
        GridBox box(side);
        mEditor->renderPlane = false;
        // The box lives on the stack, so the selection is cleared before the loop body ends and
        // the box is destroyed.
        mEditor->selection().add(&box);
        frame();
        if (side < 3.0f) {
            EXPECT_EQ(mEditor->lastGridLines(), 100u);
        } else {
            EXPECT_LE(mEditor->lastGridLines(), 3000u);
            // In whole numbers the floor is 2479. The factor 121 / 100 is 1.1 squared, so the
            // spacing may overshoot by about a tenth in both directions, but a much coarser grid
            // fails.
            EXPECT_GT(mEditor->lastGridLines(), 3000u * 100 / 121);
        }
        mEditor->selection().clear();
    }
}

TEST_F(WorldEditorTest, HandlesShowEachObjectsStateAndTheGizmoLetterBoxesItsAxes) {
    SceneObject* box = serverBox(Point3F(0, 10, 0), Point3F(1, 1, 1));
    mEditor->renderPlane = false;
    mEditor->renderPlaneHashes = false;
    mEditor->objSelectFillAlpha = 0;
    mEditor->axisGizmoActive = false;
    const ColorI background = frame().at(20, 20);
    // The locked colour takes precedence over the selected one and does not need a selection. The
    // last row shows that the centre is plain background without handles, so the colours above
    // come from the handle.
    const struct {
        const char* name;
        bool selected;
        bool locked;
        bool handles;
        ColorI centre;
    } cases[] = {
        {"default", false, false, true, DefaultHandleColour},
        {"selected", true, false, true, SelectHandleColour},
        {"locked", true, true, true, LockedHandleColour},
        {"locked unselected", false, true, true, LockedHandleColour},
        {"no handles", false, false, false, background},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mEditor->selection().clear();
        if (c.selected) {
            mEditor->selection().add(box);
        }
        WorldEditor::setLocked(box, c.locked);
        mEditor->renderObjHandle = c.handles;
        EXPECT_EQ(frame().at(160, 120), c.centre);
    }

    // The letter boxes at the tips of the x axis (260, 120) and the z axis (160, 20).
    mEditor->renderObjHandle = false;
    mEditor->axisGizmoActive = true;
    WorldEditor::setLocked(box, false);
    mEditor->selection().add(box);
    WindowPixels free = frame();
    EXPECT_EQ(free.at(258, 123), ColorI(255, 0, 0, 255));
    EXPECT_EQ(free.at(158, 23), ColorI(0, 0, 255, 255));
    // A locked selection boxes every letter in red.
    WorldEditor::setLocked(box, true);
    // The z letter is the one to sample, because its box changes from blue to red. The x letter's
    // box is red either way and would prove nothing.
    EXPECT_EQ(frame().at(158, 23), ColorI(255, 0, 0, 255));
    mEditor->axisGizmoActive = false;
    WindowPixels none = frame();
    EXPECT_EQ(none.at(258, 123), background);
}
