// The world editor from script: selection methods and their callbacks, undo and redo, copy
// and paste as script texts, dropping by each rule, hiding and locking, modes, the start-up
// checks and the edit-mode hook.
#include "editorTestSupport.h"
#include "worldEditorFixture.h"

#include "console/sim.h"
#include "console/simGroup.h"
#include "core/stringTable.h"
#include "game/simPath.h"
#include "math/mathBackend.h"
#include "support/capturedLog.h"

#include <cmath>

namespace {

// Redefines four WorldEditor callbacks in script so that each call appends "name id;" to $log,
// which turns the order and the arguments of the reports into one string a test can compare
// exactly. The selection can also be changed from C++ through mEditor->selection().
class WorldEditorScriptTest : public WorldEditorTest {
protected:
    void SetUp() override {
        WorldEditorTest::SetUp();
        for (const char* name : {"onSelect", "onUnSelect", "onClick", "onClearSelection"}) {
            // A callback called without an argument leaves %id empty, so its entry reads
            // "onClearSelection ;" with the space still there.
            eval(std::string("function WorldEditor::") + name + "(%this, %id) { $log = $log @ \"" +
                 name + " \" @ %id @ \";\"; }");
        }
        eval("$log = \"\";");
    }
    void TearDown() override {
        // Deleting MissionGroup takes the markers made by marker() with it, so their names are
        // free for the next test. It runs while the base fixture is still up, because eval needs
        // it.
        eval("$log = \"\"; if (isObject(MissionGroup)) MissionGroup.delete();");
        WorldEditorTest::TearDown();
    }
    // Reading also empties the log, so an expectation covers only the callbacks since the previous
    // takeLog. A test that skips a call finds the older entries in front of the new ones.
    std::string takeLog() {
        std::string log = eval("return $log;");
        eval("$log = \"\";");
        return log;
    }
    static std::string id(SimObject* object) { return std::to_string(object->getId()); }
    // Replaces only the translation column, so a rotation set earlier survives the move; the
    // ground drop test depends on that.
    static void place(SceneObject* object, const Point3F& position) {
        Matrix44F transform = object->getTransform();
        transform.setColumn(3, position);
        object->setTransform(transform);
    }
    static void expectNear(const Point3F& actual, const Point3F& expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-3f);
        EXPECT_NEAR(actual.y, expected.y, 1e-3f);
        EXPECT_NEAR(actual.z, expected.z, 1e-3f);
    }
    // Markers in "MissionGroup", placed by their script text.
    SceneObject* marker(const char* name, const char* position) {
        // The group is made by the first marker and shared by the later ones. The result is null
        // when the name resolves to nothing or to something other than a SceneObject, so callers
        // assert on it before use.
        eval(std::string("if (!isObject(MissionGroup)) new SimGroup(MissionGroup);"
                         "MissionGroup.add(new Marker(") +
             name + ") { position = \"" + position + "\"; });");
        return dynamic_cast<SceneObject*>(Sim::lookupObject(name));
    }
};

} // namespace

TEST_F(WorldEditorScriptTest, SelectionMethodsReportThroughCallbacks) {
    SceneObject* a = serverBox(Point3F(0, 10, 0), Point3F(1, 1, 1));
    SceneObject* b = serverBox(Point3F(4, 10, 2), Point3F(1, 1, 1));
    eval("Editor.selectObject(" + id(a) + "); Editor.selectObject(" + id(b) + ");");
    EXPECT_EQ(takeLog(), "onSelect " + id(a) + ";onSelect " + id(b) + ";");
    EXPECT_EQ(evalInt("return Editor.getSelectionSize();"), 2);
    EXPECT_EQ(evalInt("return Editor.getSelectedObject(1);"), S32(b->getId()));
    EXPECT_EQ(eval("return Editor.isSelectedObject(" + id(a) + ");"), "1");
    // The mean of the positions (0, 10, 0) and (4, 10, 2). The box centroid on the next line
    // agrees because both boxes have the same size: together they span (-1, 9, -1) to (5, 11, 3).
    EXPECT_EQ(eval("return Editor.getSelectionCentroid();"), "2 10 1");
    EXPECT_EQ(eval("return Editor.getSelectionBoxCentroid();"), "2 10 1");
    // The radius is an object's own half diagonal plus the distance from its centre to the common
    // centre: sqrt(3) + sqrt(5), about 3.97. That is more than the half diagonal of the joint box,
    // sqrt(14) or about 3.74, so the two ways of computing it can be told apart.
    const F32 radius = Point3F(1, 1, 1).length() + Point3F(2, 0, 1).length();
    EXPECT_NEAR(std::stof(eval("return Editor.getSelectionBoxRadius();")), radius, 1e-4f);

    // Out of range: an error and -1.
    for (const char* index : {"-1", "2"}) {
        // With two objects selected the valid indices are 0 and 1, so these are the nearest bad
        // values on either side. The log is captured anew for each index, which keeps the count at
        // one line.
        SCOPED_TRACE(index);
        CapturedLog log;
        EXPECT_EQ(evalInt(std::string("return Editor.getSelectedObject(") + index + ");"), -1);
        const auto lines = log.containing("WorldEditor::getSelectedObject: invalid object index");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, U32(Con::LevelError));
    }

    eval("Editor.invertSelectObject(" + id(a) + "); Editor.invertSelectObject(" + id(a) + ");");
    // Inverting goes through the same callbacks as the plain methods: the first call finds the
    // object selected and drops it, the second puts it back.
    EXPECT_EQ(takeLog(), "onUnSelect " + id(a) + ";onSelect " + id(a) + ";");
    eval("Editor.unselectObject(" + id(b) + ");");
    EXPECT_EQ(takeLog(), "onUnSelect " + id(b) + ";");

    // Ignored classes are neither selected nor reported selected.
    eval("Editor.ignoreObjClass(\"NoSuchClass\", \"SceneObject\");");
    eval("Editor.selectObject(" + id(b) + ");");
    // The object is still in the selection here; only the answer changes while its class is
    // ignored. That is why clearing the list is enough to get "1" again without selecting it anew.
    EXPECT_EQ(eval("return Editor.isSelectedObject(" + id(a) + ");"), "0");
    EXPECT_EQ(takeLog(), "");
    eval("Editor.clearIgnoreList();");
    EXPECT_EQ(eval("return Editor.isSelectedObject(" + id(a) + ");"), "1");

    // Locked: nothing changes, nothing is reported.
    mEditor->selectionLocked = true;
    eval("Editor.selectObject(" + id(b) + "); Editor.unselectObject(" + id(a) + ");"
         "Editor.clearSelection();");
    EXPECT_EQ(takeLog(), "");
    EXPECT_EQ(evalInt("return Editor.getSelectionSize();"), 1);
    mEditor->selectionLocked = false;
    eval("Editor.clearSelection();");
    // Clearing sends one report for the whole selection, with no onUnSelect for the object that
    // was in it.
    EXPECT_EQ(takeLog(), "onClearSelection ;");
    EXPECT_EQ(evalInt("return Editor.getSelectionSize();"), 0);
    // Anything that is not a scene object is passed over.
    eval("Editor.selectObject(NoSuchObject); Editor.selectObject(Editor);");
    EXPECT_EQ(evalInt("return Editor.getSelectionSize();"), 0);
}

// The cases share one editor and depend on their order: an invalid name keeps the mode set before
// it, so "spin" still shows "scale" and the empty name still shows "move". Names match in any
// letter case and are reported in lower case.
TEST_F(WorldEditorScriptTest, ModesByName) {
    const struct {
        const char* name;
        const char* mode;
        bool warned;
    } cases[] = {
        {"Rotate", "rotate", false}, {"SCALE", "scale", false}, {"spin", "scale", true},
        {"move", "move", false},     {"", "move", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        eval(std::string("Editor.setMode(\"") + c.name + "\");");
        EXPECT_EQ(eval("return Editor.getMode();"), c.mode);
        const auto lines = log.containing(std::string("worldEditor.setMode: invalid mode '") +
                                          c.name + "'");
        EXPECT_EQ(lines.size(), c.warned ? 1u : 0u);
        if (c.warned && !lines.empty()) {
            EXPECT_EQ(lines[0].level, U32(Con::LevelWarn));
        }
    }
}

TEST_F(WorldEditorScriptTest, UndoStacksKeepOneRecordFewerThanTheLimit) {
    SceneObject* box = serverBox(Point3F(0, 10, 0), Point3F(1, 1, 1));
    mEditor->selection().add(box);
    const struct {
        S32 limit;
        U32 pushes;
        U32 kept;
    } cases[] = {{3, 4, 2}, {1, 2, 0}, {2, 3, 1}, {0, 5, 5}, {-1, 3, 3}, {40, 3, 3}};
    // A positive limit n keeps at most n - 1 records: with limit 3, four pushes leave 2, and with
    // limit 1 nothing is kept. Zero and negative limits do not trim at all, so five pushes under
    // limit 0 leave 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        mEditor->undoLimit = c.limit;
        // Empties the undo stack left by the previous case. The undone records move to the redo
        // stack, so the later check for zero redo records also shows that a push clears them.
        while (mEditor->undoCount() > 0) {
            mEditor->undo();
        }
        // Reset after the undos, so that the flag checked below can only come from addUndoState.
        // It is set even under limit 1, where no record remains.
        mEditor->isDirty = false;
        for (U32 i = 0; i < c.pushes; ++i) {
            eval("Editor.addUndoState();");
        }
        EXPECT_EQ(mEditor->undoCount(), c.kept);
        EXPECT_EQ(mEditor->redoCount(), 0u);
        EXPECT_TRUE(mEditor->isDirty);
    }
}

TEST_F(WorldEditorScriptTest, UndoAndRedoWalkTheTransformsBackAndForth) {
    // The viewer has a client ghost, which follows every step.
    SceneObject* ghost = WorldEditor::ghostOf(mViewer);
    ASSERT_NE(ghost, nullptr);
    SceneObject* box = serverBox(Point3F(0, 10, 0), Point3F(1, 1, 1));
    mEditor->selection().add(mViewer);
    mEditor->selection().add(box);

    // Nothing to undo: no change, not even isDirty.
    eval("Editor.undo(); Editor.redo();");
    EXPECT_FALSE(mEditor->isDirty);

    const Point3F a(1, 2, 3), b(4, 5, 6), c(7, 8, 9);
    // A record holds the state at the time of the call, so it is taken before the change it should
    // undo. Here the stack gets (a, scale 1) and then (b, scale 2), while the final move to c is
    // not recorded.
    place(mViewer, a);
    eval("Editor.addUndoState();");
    place(mViewer, b);
    box->setScale(Point3F(2, 2, 2));
    eval("Editor.addUndoState();");
    place(mViewer, c);
    eval("Editor.undo();");
    // The undo puts back the newest record, b, and keeps c for redo. The box was already at scale
    // 2 when that record was made, so its scale does not change until the next undo.
    EXPECT_EQ(mViewer->getPosition(), b);
    EXPECT_EQ(ghost->getPosition(), b);
    EXPECT_EQ(box->getScale(), Point3F(2, 2, 2));
    eval("Editor.undo();");
    EXPECT_EQ(mViewer->getPosition(), a);
    EXPECT_EQ(box->getScale(), Point3F(1, 1, 1));
    // The centroid has to follow the undo: the viewer is back at x = 1 and the box is at x = 0,
    // giving 0.5, which reads as 0. A centroid left over from b would give 2.
    EXPECT_EQ(evalInt("return getWords(Editor.getSelectionCentroid(), 0, 0);"),
              S32((a.x + 0) / 2));
    // Redo goes back to the state each undo left.
    eval("Editor.redo();");
    EXPECT_EQ(mViewer->getPosition(), b);
    EXPECT_EQ(ghost->getPosition(), b);
    EXPECT_EQ(box->getScale(), Point3F(2, 2, 2));
    eval("Editor.redo();");
    EXPECT_EQ(mViewer->getPosition(), c);
    EXPECT_EQ(mEditor->redoCount(), 0u);

    // A record naming a deleted object is applied to the others.
    eval("Editor.undo();");
    // The box is still named by the remaining undo record and was never taken out of the
    // selection, so the next undo has to step over it and still move the viewer.
    box->deleteSelf();
    eval("Editor.undo();");
    EXPECT_EQ(mViewer->getPosition(), a);
    // A new record empties the redo stack.
    EXPECT_GT(mEditor->redoCount(), 0u);
    eval("Editor.addUndoState();");
    EXPECT_EQ(mEditor->redoCount(), 0u);
}

TEST_F(WorldEditorScriptTest, CopiesPasteAsScriptTexts) {
    SceneObject* first = marker("First", "1 2 3");
    SceneObject* second = marker("Second", "-4 5 6");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(eval("return Editor.canPasteSelection();"), "0");
    // Copying an empty selection is allowed and leaves nothing to paste.
    eval("Editor.copySelection();");
    EXPECT_EQ(eval("return Editor.canPasteSelection();"), "0");

    mEditor->selection().add(first);
    mEditor->selection().add(second);
    eval("Editor.copySelection();");
    EXPECT_EQ(eval("return Editor.canPasteSelection();"), "1");
    // Where the copies land is the drop's choice; atCentroid leaves them where they were.
    eval("Editor.dropType = atCentroid;");
    mEditor->isDirty = false;
    eval("Editor.pasteSelection();");
    // The copies replace the selection instead of joining it, in the order they were copied: two
    // objects, not four, with the copy of First at index 0.
    ASSERT_EQ(mEditor->selection().size(), 2u);
    SceneObject* copy1 = mEditor->selection()[0];
    SceneObject* copy2 = mEditor->selection()[1];
    EXPECT_NE(copy1, first);
    EXPECT_NE(copy2, second);
    EXPECT_EQ(copy1->getPosition(), Point3F(1, 2, 3));
    EXPECT_EQ(copy2->getPosition(), Point3F(-4, 5, 6));
    EXPECT_TRUE(mEditor->isDirty);
    // The editor has onClick, so the paste reports the first copy.
    EXPECT_EQ(takeLog(), "onClick " + id(copy1) + ";");

    // Locked: the copies are made but the selection stays.
    mEditor->selectionLocked = true;
    eval("Editor.pasteSelection();");
    EXPECT_EQ(mEditor->selection()[0], copy1);
    mEditor->selectionLocked = false;

    // A text too long for its block empties the buffer.
    first->setFieldByName(internString("notes"), nullptr, std::string(2100, 'n').c_str());
    mEditor->selection().clear();
    mEditor->selection().add(second);
    // The object with the long text comes last, so the text of Second has already been taken when
    // the copy fails. The earlier copy had filled the buffer, so "0" means that both old and new
    // texts are gone.
    mEditor->selection().add(first);
    eval("Editor.copySelection();");
    EXPECT_EQ(eval("return Editor.canPasteSelection();"), "0");
}

TEST_F(WorldEditorScriptTest, DropsPlaceTheSelectionByTheirRule) {
    // The camera is the viewer's eye at the origin, looking along +y.
    const Point3F eye = EditTSCtrl::cameraPosition;
    // The box starts at (3, 40, 5), off the line of sight, so it cannot catch the screen-centre
    // ray itself. With nothing on that ray, screenCenter falls back to the eye position.
    const struct {
        const char* type;
        bool ahead; // a box straight ahead catches the screen-centre ray
        Point3F centre;
    } cases[] = {
        {"atOrigin", false, {0, 0, 0}},
        {"atCamera", false, eye},
        {"atCameraRot", false, eye},
        {"belowCamera", false, eye - Point3F(0, 0, 15)},
        {"atCentroid", false, {3, 40, 5}},
        {"screenCenter", false, eye},
        // The near face of the box ahead, 1 unit before its centre at y = 20.
        {"screenCenter", true, {0, 19, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << c.ahead);
        SceneObject* box = serverBox(Point3F(3, 40, 5), Point3F(0.5f, 0.5f, 0.5f));
        // Starts the box with a turn of 0.5 radians about z, so that atCameraRot has a rotation to
        // replace; an unturned box would already match a camera looking along +y.
        Matrix44F turned;
        MathBackend::eulerToMatrix(Point3F(0, 0, 0.5f), turned);
        turned.setColumn(3, box->getPosition());
        box->setTransform(turned);
        SceneObject* wall = c.ahead ? serverBox(Point3F(0, 20, 0), Point3F(1, 1, 1)) : nullptr;
        mEditor->selection().clear();
        mEditor->selection().add(box);
        eval(std::string("Editor.dropType = ") + c.type + "; Editor.dropSelection();");
        expectNear(mEditor->selectionCentre(), c.centre);
        if (std::string(c.type) == "atCameraRot") {
            Point3F column;
            box->getTransform().getColumn(1, column);
            Point3F forward;
            // Column 1 is the matrix's y axis, the viewing direction, so comparing it checks that
            // the box now faces the way the camera does.
            EditTSCtrl::cameraMatrix.getColumn(1, forward);
            expectNear(column, forward);
        }
        // Both boxes go before the next case, otherwise a leftover one could catch its
        // screen-centre ray or count in its centroid.
        mEditor->selection().clear();
        box->deleteSelf();
        if (wall) {
            wall->deleteSelf();
        }
    }
}

TEST_F(WorldEditorScriptTest, DroppingToTheGroundMeetsTheTerrainStraightBelow) {
    // Heights are stored in steps of 1/32 unit, so the sample 1600 gives a flat surface at z = 50.
    writeTerrain(mFolder, "terrains/flat.ter", [](U32, U32) { return U16(50 * 32); });
    eval("new TerrainBlock(Terrain) { terrainFile = \"terrains/flat.ter\"; };");
    ASSERT_NE(Sim::lookupObject("Terrain"), nullptr);
    SceneObject* box = serverBox(Point3F(3, 40, 5), Point3F(0.5f, 0.5f, 0.5f));
    Matrix44F turned;
    MathBackend::eulerToMatrix(Point3F(0, 0, 0.5f), turned);
    turned.setColumn(3, box->getPosition());
    box->setTransform(turned);
    mEditor->selection().add(box);
    eval("Editor.dropType = toGround;");
    for (bool byObject : {true, false}) {
        SCOPED_TRACE(byObject);
        mEditor->boundingBoxCollision = byObject;
        // One start lies under the surface at 50 and the other above it, so the drop has to lift
        // the object from 5 as well as lower it from 300.
        place(box, Point3F(3, 40, byObject ? 5.0f : 300.0f));
        eval("Editor.dropSelection();");
        // The object's position itself lands on the surface: the box's half height of 0.5 is not
        // added, with either setting of boundingBoxCollision.
        expectNear(box->getPosition(), Point3F(3, 40, 50));
        // The rotation is kept.
        Point3F euler;
        box->getTransform().toEulerAngles(euler);
        EXPECT_NEAR(euler.z, 0.5f, 1e-4f);
    }
    // With no terrain the object stays where it is.
    eval("Terrain.delete();");
    place(box, Point3F(3, 40, 5));
    eval("Editor.dropSelection();");
    expectNear(box->getPosition(), Point3F(3, 40, 5));
}

TEST_F(WorldEditorScriptTest, DeletingHidingAndLockingTheSelection) {
    SceneObject* ghost = WorldEditor::ghostOf(mViewer);
    ASSERT_NE(ghost, nullptr);
    SceneObject* box = serverBox(Point3F(0, 10, 0), Point3F(1, 1, 1));
    const StringTableEntry noShow = internString("noShow");
    const StringTableEntry locked = internString("locked");
    mEditor->selection().add(mViewer);
    mEditor->selection().add(box);

    // Only objects with a client ghost are hidden.
    eval("Editor.hideSelection(true);");
    // Hiding writes the field on the server object and on its ghost alike. The box has no ghost,
    // so its field stays unset, and inverting later does not create it either.
    EXPECT_STREQ(mViewer->getFieldByName(noShow, nullptr), "1");
    EXPECT_STREQ(ghost->getFieldByName(noShow, nullptr), "1");
    EXPECT_STREQ(box->getFieldByName(noShow, nullptr), "");
    eval("Editor.invertHiddenSelection();");
    EXPECT_STREQ(mViewer->getFieldByName(noShow, nullptr), "0");
    EXPECT_STREQ(ghost->getFieldByName(noShow, nullptr), "0");
    EXPECT_STREQ(box->getFieldByName(noShow, nullptr), "");

    eval("Editor.lockSelection(1);");
    // Locking marks the server object only and needs no ghost. It stores the words "true" and
    // "false" whatever form the argument had, unlike noShow, which holds "1" or "0".
    EXPECT_STREQ(mViewer->getFieldByName(locked, nullptr), "true");
    EXPECT_STREQ(box->getFieldByName(locked, nullptr), "true");
    EXPECT_STREQ(ghost->getFieldByName(locked, nullptr), "");
    eval("Editor.lockSelection(false);");
    EXPECT_STREQ(box->getFieldByName(locked, nullptr), "false");

    // Deleting: every member goes, without callbacks; the editor is dirty.
    mEditor->selection().remove(mViewer);
    // A SimObjectPtr becomes null when its object is deleted, so the check below does not touch a
    // dangling pointer.
    SimObjectPtr<SceneObject> held(box);
    eval("Editor.deleteSelection();");
    EXPECT_FALSE(held);
    EXPECT_EQ(mEditor->selection().size(), 0u);
    EXPECT_TRUE(mEditor->isDirty);
    EXPECT_EQ(takeLog(), "");
    mEditor->isDirty = false;
    // With nothing selected there is nothing to delete, and the editor must not be marked dirty.
    eval("Editor.deleteSelection();");
    EXPECT_FALSE(mEditor->isDirty);
}

TEST_F(WorldEditorScriptTest, EveryRenderReportsToTheRedirectObjectOrTheEditor) {
    eval("function WorldEditor::onGuiUpdate(%this, %text) { $updates++; }"
         "new ScriptObject(Status);"
         "function Status::onGuiUpdate(%this, %text) { $redirected = $redirected @ \"[\" @ %text @ \"]\"; }"
         "$updates = 0; $redirected = \"\";");
    frame();
    frame();
    EXPECT_EQ(evalInt("return $updates;"), 2);
    eval("Editor.redirectConsole(Status.getId());");
    frame();
    // Once a redirect object is set, the report goes to it instead of the editor, so the editor's
    // own count stays at 2. The text passed is empty here, hence "[]".
    EXPECT_EQ(evalInt("return $updates;"), 2);
    EXPECT_EQ(eval("return $redirected;"), "[]");
    eval("Status.delete();");
}

TEST_F(WorldEditorScriptTest, EnteringEditModeShowsEachObjectsHiddenStateOnItsGhost) {
    SceneObject* ghost = WorldEditor::ghostOf(mViewer);
    ASSERT_NE(ghost, nullptr);
    // The walk covers the root group's tree.
    Sim::rootGroup()->addObject(mViewer);
    const StringTableEntry noShow = internString("noShow");
    mViewer->setFieldByName(noShow, nullptr, "1");
    // Setting the field directly on the server object does not reach the ghost; onEditorEnable
    // does the copying.
    EXPECT_STREQ(ghost->getFieldByName(noShow, nullptr), "");
    mEditor->onEditorEnable();
    EXPECT_STREQ(ghost->getFieldByName(noShow, nullptr), "1");
    mViewer->setFieldByName(noShow, nullptr, "0");
    // Entering again must carry over "0" too, or an object shown since the last time would keep a
    // hidden ghost.
    mEditor->onEditorEnable();
    EXPECT_STREQ(ghost->getFieldByName(noShow, nullptr), "0");
}

TEST_F(WorldEditorScriptTest, StartingNeedsEveryCursorAndHandleBitmap) {
    const struct {
        const char* name;
        const char* setUp;
        const char* message;
    } cases[] = {
        {"missing cursor", "EditorMoveCursor.delete();",
         "WorldEditor::grabCursors: failed to find cursor 'EditorMoveCursor'."},
        {"not a cursor", "EditorMoveCursor.delete(); new ScriptObject(EditorMoveCursor);",
         "WorldEditor::grabCursors: object is not a cursor 'EditorMoveCursor'."},
        {"missing handle", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eval(c.setUp);
        CapturedLog log;
        // The case without a message leaves the cursors alone and names a handle bitmap that does
        // not exist. Only the refusal is checked for it, not a log line.
        const std::string handle = c.message ? "" : "lockedHandle = \"common/editor/Nothing\";";
        // An editor whose start-up checks fail does not remain as an object, so isObject on the
        // result of new gives 0.
        EXPECT_EQ(eval("$e = new WorldEditor(Second) { " + handle + " }; return isObject($e);"),
                  "0");
        if (c.message) {
            const auto lines = log.containing(c.message);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].level, U32(Con::LevelError));
        }
        // Puts a real cursor back, so that each case has only its own fault. The isObject test is
        // needed because the first case leaves no object of that name.
        eval("if (isObject(EditorMoveCursor)) EditorMoveCursor.delete();"
             "new GuiCursor(EditorMoveCursor);");
    }
    // The same construction succeeds once everything is in place, which ties the refusals above to
    // the cursor and the bitmap. The result is read into $ok before the editor is deleted.
    EXPECT_EQ(eval("$e = new WorldEditor(Second); $ok = isObject($e); $e.delete(); return $ok;"),
              "1");
}
