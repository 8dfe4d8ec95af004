// WorldEditor: the 3-D view in which a world builder selects, places and transforms the
// mission's objects. It works on the server's objects of a client that hosts its own server
// and mirrors each change to their client ghosts.
//
// Files: worldEditor.cpp (fields, life, picking, ignore list, labels, ghost lookup),
// worldEditorSelection.cpp (the selection sets), worldEditorDraw.cpp (boxes, selection box,
// plane, hidden objects, handles and labels, popup), worldEditorPaths.cpp (marked paths),
// worldEditorGizmo.cpp (the axis gizmo), worldEditorMouse.cpp (clicks, drag rectangle,
// cursors), worldEditorTransform.cpp (move, rotate and scale drags, snapping),
// worldEditorUndo.cpp (undo and redo, ghost updates), worldEditorClipboard.cpp (copy, paste,
// drop), worldEditorMethods.cpp (the script methods and callbacks).
#pragma once

#include "dgl/textureHandle.h"
#include "editor/editTSCtrl.h"
#include "sim/sceneObject.h"

#include <string>
#include <vector>

class GuiCursor;
class Path;
class SimSet;

class WorldEditor : public EditTSCtrl {
public:
    DECLARE_CONOBJECT(WorldEditor, EditTSCtrl);

    // An ordered set of scene objects that drops members as they are deleted.
    class Selection : public SimObject {
    public:
        // Registered with the simulation for its whole life (an id, no name).
        Selection();
        ~Selection() override;

        bool contains(SceneObject* object) const;
        void add(SceneObject* object);
        void remove(SceneObject* object);
        void clear();
        U32 size() const { return U32(mObjects.size()); }
        SceneObject* operator[](U32 index) const { return mObjects[index]; }

        const Point3F& centroid();
        const Point3F& boxCentroid();
        F32 boxRadius();
        // Membership or a member's transform changed: the means are recomputed when asked.
        void invalidateCentroid() { mCentroidValid = false; }

        void offset(const Point3F& delta);
        // Turns the members by the Euler angles (radians) about the centre: a single member
        // about its own axes, several each about the world axes.
        void rotate(const Point3F& euler, const Point3F& centre);
        void scale(const Point3F& factor);
        void orientAll(const Matrix44F& rotation);
        void disableCollision();
        void enableCollision();

        // Adding sets the selection mark on the object and its client ghost; removing clears.
        bool autoMark = false;

        void onDeleteNotify(SimObject* object) override;

    private:
        void updateCentroid();
        void mark(SceneObject* object, bool on);

        std::vector<SceneObject*> mObjects;
        Point3F mCentroid;
        Point3F mBoxCentroid;
        bool mCentroidValid = false;
    };

    enum Mode { Move = 0, Rotate = 1, Scale = 2 };
    enum DropType {
        AtOrigin = 0,
        AtCamera = 1,
        AtCameraRot = 2,
        BelowCamera = 3,
        ScreenCenter = 4,
        AtCentroid = 5,
        ToGround = 6,
    };
    enum CursorIndex { HandCursor, RotateCursor, ScaleCursor, MoveCursor, ArrowCursor, DefaultCursor,
                       CursorCount };

    WorldEditor();
    static void registerFields();
    bool onAdd() override;
    // Entering edit mode shows every server object's "noShow" state on its client ghost.
    void onEditorEnable() override;

    // ---- Mouse ----
    void mouseDown3D(const EditorMouseEvent3D& event) override;
    void mouseMove3D(const EditorMouseEvent3D& event) override;
    void mouseDragged3D(const EditorMouseEvent3D& event) override;
    void mouseUp3D(const EditorMouseEvent3D& event) override;
    void mouseLeave3D(const EditorMouseEvent3D& event) override;
    void cursorQuery3D(const EditorMouseEvent3D& event, GuiCursor*& cursor,
                       bool& showCursor) override;
    // "onGuiUpdate" to the redirect object or the editor, every render.
    void reportGuiStatus() override;

    // ---- Gizmo ----
    void updateGizmo();
    // The axis under the event's ray into gizmoAxis; true on a hit.
    bool gizmoHitTest(const EditorMouseEvent3D& event);
    void renderGizmo();
    void renderGizmoLabels();
    S32 gizmoAxis() const { return mGizmoAxis; }
    const Point3F& gizmoAxisVector(U32 axis) const { return mGizmoAxes[axis]; }
    const Point3F& gizmoOrigin() const { return mGizmoOrigin; }
    F32 gizmoLength() const { return mGizmoLength; }

    // ---- Snapping ----
    // Each component to the grid when snapToGrid is on.
    Point3F snapPoint(const Point3F& point) const;
    // The nearest multiple of step, halves toward zero; a zero step changes nothing.
    static F32 snapValue(F32 value, F32 step);

    // ---- Undo, clipboard and dropping ----
    // Pushes a record of the selection on the undo stack and empties the redo stack.
    void addUndoState();
    void undo();
    void redo();
    U32 undoCount() const { return U32(mUndoStack.size()); }
    U32 redoCount() const { return U32(mRedoStack.size()); }
    void copySelection();
    void pasteSelection();
    bool canPasteSelection() const { return !mCopyBuffer.empty(); }
    void dropSelection();
    // The selection's ghosts take the objects' transforms and scales.
    void updateClientTransforms();

    // ---- Selection by script ----
    void clearSelection();
    void selectObject(SceneObject* object);
    void unselectObject(SceneObject* object);
    bool isSelectedObject(SceneObject* object);
    void deleteSelection();
    void clearIgnoreList();
    void setRedirectId(SimObjectId id) { mRedirectId = id; }

    // ---- Used by the mouse handling, undo and the script interface ----
    // The ray through the event's point against the server's objects of selectType; the
    // local client's control object never hits itself.
    bool pick(const EditorMouseEvent3D& event, RayHitInfo* hit);
    bool isIgnored(SceneObject* object) const;
    // Marks a class name as ignored (or not) for picking, script selection and labels.
    void ignoreObjClass(const char* className, bool ignore);
    // objTextFormat with "$id$", "$name$", "$class$" and "$namespace$" replaced.
    std::string objectText(SimObject* object) const;
    // The object's client ghost through the local pair; null without one.
    static SceneObject* ghostOf(SceneObject* object);
    // "noShow" on the object and its client ghost; "locked" on the server object only.
    static void setHidden(SceneObject* object, bool hidden);
    static void setLocked(SceneObject* object, bool locked);
    // A dynamic field read as a flag: a non-zero number or "true".
    static bool fieldIsTrue(SimObject* object, const char* name);
    static bool isHidden(SimObject* object) { return fieldIsTrue(object, "noShow"); }
    // The mean centre of the selection used for the gizmo and the plane.
    Point3F selectionCentre();
    // The mean of the object box's corners, scaled and carried to world space.
    static Point3F boxCentre(SceneObject* object);

    void renderEditorScene(const RectI& updateRect) override;
    // The object's box in colour; faceAlpha 0 draws outlines only.
    void renderObjectBox(SceneObject* object, const ColorI& colour, S32 faceAlpha);

    Selection& selection() { return *mSelection; }
    Selection& dragSelection() { return *mDragSelection; }
    S32 mode() const { return mMode; }
    void setMode(S32 mode) { mMode = mode; }
    GuiCursor* cursor(U32 index) const { return mCursors[index]; }
    GuiCursor* currentCursor() const { return mCurrentCursor; }
    SceneObject* mouseOverObject() const { return mMouseOverObject.getObject(); }
    const RayHitInfo& hitInfo() const { return mHitInfo; }
    bool dragRectActive() const { return mDragRectActive; }
    const RectI& dragRect() const { return mDragRect; }
    // The popup text of the last frame, empty when none was drawn.
    const std::string& lastPopupText() const { return mLastPopupText; }
    // The object face (0/1 -x/+x, 2/3 -y/+y, 4/5 -z/+z) a world normal points through.
    static U32 faceOfNormal(SceneObject* object, const Point3F& normal);
    // Arrow heads of the paths in the last frame.
    U32 lastPathArrows() const { return mLastPathArrows; }
    // Lines of the last internal grid drawn.
    U32 lastGridLines() const { return mLastGridLines; }

protected:
    void renderInternalGrid(SceneObject* object, const Point3F* corners, U32 axis);
    void drawSelectionBox();
    void drawPlane(const Point3F& centre);
    // Every marked path below the set; the arrows a path drew.
    void renderPaths(SimSet* set);
    U32 renderPath(Path* path);
    // The handle bitmap and label of an object at its projected centre.
    void renderObjectFace(SceneObject* object, const Point2I& at);
    // Visible objects of selectType that are not ignored.
    std::vector<SceneObject*> shownObjects();
    void renderFaceHighlight(SceneObject* object);
    void renderPopup();
    std::string popupText();
    // The segment against objects of the mask in the server's container, by each object's
    // ray test (boundingBoxCollision) or the container's ray cast; with ignoring set,
    // objects it ignores are never hit.
    bool castRay(const Point3F& start, const Point3F& end, U32 mask, bool byObject,
                 bool ignoring, RayHitInfo* hit);

    // Mouse helpers.
    void modeFromKeyboard(const EditorMouseEvent3D& event);
    void setCursor(U32 index) { mCurrentCursor = mCursors[index]; }
    // The callback with the object's id to the redirect object, or the editor.
    void callRedirect(const char* callback, SimObject* object);
    void callSelf(const char* callback, SimObject* object);
    bool anySelectedLocked();
    void recordDownState(const EditorMouseEvent3D& event, SceneObject* eulerOf);
    void pressOnObject(const EditorMouseEvent3D& event);
    // A click's change of the selection: toggling with Shift, else the object alone.
    void clickSelect(SceneObject* object, bool toggle);
    void endDragRect();
    // Transform drags; each leaves the ghosts to the caller unless said otherwise.
    void rotateDrag(const EditorMouseEvent3D& event);
    void scaleDrag(const EditorMouseEvent3D& event);
    void scaleFaceDrag(const EditorMouseEvent3D& event);
    // False when the event was dropped.
    bool moveDrag(const EditorMouseEvent3D& event);
    bool gizmoMove(const EditorMouseEvent3D& event, Point3F* goal);

    // Undo records: one entry per selected object.
    struct UndoEntry {
        Matrix44F transform;
        Point3F scale;
        S32 objectId;
    };
    using UndoRecord = std::vector<UndoEntry>;
    UndoRecord makeRecord() const;
    void pushRecord(std::vector<UndoRecord>& stack, UndoRecord record);
    void applyRecord(std::vector<UndoRecord>& from, std::vector<UndoRecord>& to);
    // Each selected object onto the terrain below or above it.
    void dropToGround();

    struct ClassInfo {
        StringTableEntry name;
        bool ignore;
    };

    Selection* mSelection;
    Selection* mDragSelection;
    S32 mMode = Move;
    SimObjectId mRedirectId = 0;
    RayHitInfo mHitInfo;
    SimObjectPtr<SceneObject> mMouseOverObject;
    std::vector<ClassInfo> mClassInfoList;
    TextureHandle mHandleTextures[3];
    GuiCursor* mCursors[CursorCount] = {};
    GuiCursor* mCurrentCursor = nullptr;
    U32 mLastGridLines = 0;
    U32 mLastPathArrows = 0;
    // Gizmo and mouse state.
    Point3F mGizmoOrigin;
    Point3F mGizmoAxes[3] = {Point3F(1, 0, 0), Point3F(0, 1, 0), Point3F(0, 0, 1)};
    F32 mGizmoLength = 1.0f;
    S32 mGizmoAxis = -1;
    bool mGizmoHit = false;
    bool mMouseDown = false;
    bool mDragging = false;
    bool mSelectionChanged = false;
    bool mCtrlAtDown = false;
    // The drag rectangle; objects inside it join dragSelection.
    bool mDragRectActive = false;
    RectI mDragRect;
    Point2I mDragStart;
    Point2I mDownMousePoint;
    Point3F mDownCentroid;
    Point3F mDownEuler;
    Point3F mDragOffset;
    F32 mLastRotation = 0.0f;
    EditorMouseEvent3D mLastEvent;
    std::string mLastPopupText;
    // Index 0 is the newest record.
    std::vector<UndoRecord> mUndoStack;
    std::vector<UndoRecord> mRedoStack;
    // One script text per copied object.
    std::vector<std::string> mCopyBuffer;

public:
    ~WorldEditor() override;

    // ---- Script fields ----
    bool isDirty = false;
    bool planarMovement = true;
    S32 undoLimit = 40;
    S32 dropType = ScreenCenter;
    F32 projectDistance = 2000.0f;
    bool boundingBoxCollision = true;
    bool renderPlane = true;
    bool renderPlaneHashes = true;
    ColorI gridColor = ColorI(255, 255, 255, 20);
    F32 planeDim = 500.0f;
    Point3F gridSize = Point3F(10, 10, 10);
    bool renderPopupBackground = true;
    ColorI popupBackgroundColor = ColorI(100, 100, 100, 255);
    ColorI popupTextColor = ColorI(255, 255, 0, 255);
    ColorI objectTextColor = ColorI(255, 255, 255, 255);
    bool objectsUseBoxCenter = true;
    S32 axisGizmoMaxScreenLen = 200;
    bool axisGizmoActive = true;
    F32 mouseMoveScale = 0.2f;
    F32 mouseRotateScale = 0.01f;
    F32 mouseScaleScale = 0.01f;
    F32 minScaleFactor = 0.1f;
    F32 maxScaleFactor = 4000.0f;
    ColorI objSelectColor = ColorI(255, 0, 0, 255);
    S32 objSelectFillAlpha = 100;
    ColorI objMouseOverSelectColor = ColorI(0, 0, 255, 255);
    ColorI objMouseOverColor = ColorI(0, 255, 0, 255);
    bool showMousePopupInfo = true;
    ColorI dragRectColor = ColorI(255, 255, 0, 255);
    bool renderObjText = true;
    bool renderObjHandle = true;
    StringTableEntry objTextFormat;
    ColorI faceSelectColor = ColorI(0, 0, 100, 100);
    bool renderSelectionBox = false;
    ColorI selectionBoxColor = ColorI(255, 255, 0, 255);
    bool selectionLocked = false;
    bool snapToGrid = false;
    bool snapRotations = false;
    F32 rotationSnap = 15.0f;
    bool toggleIgnoreList = false;
    bool renderNav = false;
    StringTableEntry selectHandle;
    StringTableEntry defaultHandle;
    StringTableEntry lockedHandle;
    S32 selectType = -1;
    bool internalGridAxis[3] = {false, false, false};
};
