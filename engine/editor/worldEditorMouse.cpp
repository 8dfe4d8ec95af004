// The world editor's mouse: the mode from the keyboard, hovering, clicks that change the
// selection, the drag rectangle, the start and end of drags, and the cursor shown.
#include "editor/worldEditor.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "platform/inputEvent.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>

namespace {

// Turns mouse events into hovering, selection changes and drags. A press is offered to the gizmo
// first, then to the object under the ray, and otherwise starts a drag rectangle if the selection
// is not locked. mouseDown3D resets the state that mouseDragged3D and mouseUp3D go by: mGizmoHit,
// mDragging and mSelectionChanged, with mDragRectActive set when a rectangle begins. Callbacks get
// an object's id as text and may delete objects or the editor, so weak references are held across
// many of them.
void idText(SimObject* object, char (&text)[16]) {
    std::snprintf(text, sizeof(text), "%u", object ? object->getId() : 0u);
}

} // namespace

void WorldEditor::modeFromKeyboard(const EditorMouseEvent3D& event) {
    const bool alt = event.modifier & InputEvent::Alt;
    const bool ctrl = event.modifier & InputEvent::Ctrl;
    // Alt with Ctrl scales, Alt alone rotates, and anything else moves, including Ctrl alone.
    // Hovering and pressing call this but dragging does not, so letting go of Alt during a drag
    // does not switch the mode here.
    mMode = alt ? (ctrl ? Scale : Rotate) : Move;
}

void WorldEditor::callSelf(const char* callback, SimObject* object) {
    // A 32 bit id has at most ten digits, so 16 characters hold it; a null object is sent as "0".
    char id[16];
    idText(object, id);
    Con::executeObjectMethod(this, 2, callback, id);
}

void WorldEditor::callRedirect(const char* callback, SimObject* object) {
    // The receiver is looked up by id on each call, so one deleted in the meantime gives null and
    // the editor gets the callback instead.
    SimObject* receiver = mRedirectId ? Sim::lookupObjectById(mRedirectId) : nullptr;
    char id[16];
    idText(object, id);
    Con::executeObjectMethod(receiver ? receiver : this, 2, callback, id);
}

bool WorldEditor::anySelectedLocked() {
    for (U32 i = 0; i < mSelection->size(); ++i) {
        if (fieldIsTrue((*mSelection)[i], "locked")) {
            return true;
        }
    }
    return false;
}

// Keeps the mouse point, centroid and angles from which a drag starts. A null eulerOf leaves the
// earlier angles in place.
void WorldEditor::recordDownState(const EditorMouseEvent3D& event, SceneObject* eulerOf) {
    mDownMousePoint = event.mousePoint;
    mDownCentroid = mSelection->centroid();
    if (eulerOf) {
        eulerOf->getTransform().toEulerAngles(mDownEuler);
    }
}

void WorldEditor::mouseMove3D(const EditorMouseEvent3D& event) {
    modeFromKeyboard(event);
    setCursor(ArrowCursor);
    // Cleared before the tests, so a gizmo hit or empty space leaves no object from the previous
    // event as the hovered one.
    mHitInfo.object = nullptr;
    mGizmoHit = false;
    // The gizmo is tested before the scene, so its axes can be grabbed even where an object lies
    // under the same ray.
    if (gizmoHitTest(event)) {
        setCursor(HandCursor);
        mGizmoHit = true;
        recordDownState(event, mSelection->size() ? (*mSelection)[0] : nullptr);
    } else {
        RayHitInfo hit;
        if (pick(event, &hit) && !isIgnored(hit.object)) {
            setCursor(HandCursor);
            mHitInfo = hit;
        }
    }
    mMouseOverObject = mHitInfo.object;
    mLastEvent = event;
}

void WorldEditor::mouseDown3D(const EditorMouseEvent3D& event) {
    mLastRotation = 0.0f;
    mMouseDown = true;
    mDragging = false;
    captureMouse();
    mCtrlAtDown = event.modifier & InputEvent::Ctrl;
    modeFromKeyboard(event);
    mGizmoHit = false;
    mSelectionChanged = false;
    if (gizmoHitTest(event)) {
        mGizmoHit = true;
        // Index 0 is valid because gizmoHitTest fails on an empty selection.
        SceneObject* first = (*mSelection)[0];
        recordDownState(event, first);
        mMouseOverObject = first;
        mLastEvent = event;
        return;
    }
    RayHitInfo hit;
    // An ignored object counts as empty space, so a rectangle can be started on top of it.
    if (pick(event, &hit) && !isIgnored(hit.object)) {
        mHitInfo = hit;
        pressOnObject(event);
        return;
    }
    if (!selectionLocked) {
        if (!(event.modifier & InputEvent::Shift)) {
            mSelection->clear();
        }
        mDragRectActive = true;
        mDragSelection->clear();
        // The rectangle starts with no extent at the press point; mDragStart keeps that corner,
        // since the rectangle's own point moves when the mouse goes left or up.
        mDragRect = RectI(event.mousePoint, Point2I(0, 0));
        mDragStart = event.mousePoint;
    }
    mLastEvent = event;
}

// With toggle, flips one object's membership. Without it, makes the object the only member, unless
// it is already selected: then the whole selection stays, so a group can be dragged by any of its
// members.
void WorldEditor::clickSelect(SceneObject* target, bool toggle) {
    SimObjectPtr<SceneObject> object(target);
    if (toggle) {
        if (mSelection->contains(object)) {
            mSelection->remove(object);
            callSelf("onUnSelect", object);
        } else {
            mSelection->add(object);
            callSelf("onSelect", object);
        }
        // mouseDragged3D does nothing while this is set, so a press that changes the selection
        // cannot also drag it; the next press clears it.
        mSelectionChanged = true;
        return;
    }
    if (mSelection->contains(object)) {
        return;
    }
    // Weak references: a callback may delete members.
    std::vector<SimObjectPtr<SceneObject>> previous;
    for (U32 i = 0; i < mSelection->size(); ++i) {
        previous.emplace_back((*mSelection)[i]);
    }
    for (SimObjectPtr<SceneObject>& member : previous) {
        if (member) {
            callSelf("onUnSelect", member);
        }
    }
    mSelection->clear();
    // One of the onUnSelect callbacks may have deleted the clicked object itself.
    if (object) {
        mSelection->add(object);
        callSelf("onSelect", object);
    }
    mSelectionChanged = true;
}

void WorldEditor::pressOnObject(const EditorMouseEvent3D& event) {
    SimObjectPtr<SceneObject> object(mHitInfo.object);
    if (!selectionLocked) {
        clickSelect(object, event.modifier & InputEvent::Shift);
    }
    if (object) {
        // The first click sends onClick; a count of two or more sends onDblClick.
        callRedirect(event.mouseClickCount < 2 ? "onClick" : "onDblClick", object);
    }
    mLastEvent = event;
    // A callback may have deleted the object.
    if (!object) {
        // mouseUp3D calls inspectPostApply on this object, so the pointer to a deleted one must
        // not stay.
        mHitInfo.object = nullptr;
        return;
    }
    mMouseOverObject = object;
    // The offset from centroid to grabbed point: a hit at (5, 0, 0) with the centroid at (4, 0, 0)
    // gives (1, 0, 0).
    mDragOffset = mHitInfo.point - mSelection->centroid();
    recordDownState(event, object);
}

void WorldEditor::mouseDragged3D(const EditorMouseEvent3D& event) {
    if (!mMouseDown || mSelectionChanged) {
        return;
    }
    SceneObject* over = mMouseOverObject.getObject();
    if (!mDragging) {
        if (!mGizmoHit && over && !mSelection->contains(over)) {
            if (!selectionLocked) {
                mSelection->add(over);
            }
            mDragOffset = mHitInfo.point - mSelection->centroid();
        }
        // Runs once per drag, on its first event and before any transform changes. A drag
        // rectangle alters no object and needs no undo state.
        if (!mDragRectActive) {
            addUndoState();
        }
        mDragging = true;
    }
    if (mDragRectActive) {
        const Point2I& at = event.mousePoint;
        // The smaller coordinates become the corner and the distances the extent, so any drag
        // direction works: from (100, 80) to (60, 120) gives corner (60, 80) and extent (40, 40).
        mDragRect.point.set(std::min(mDragStart.x, at.x), std::min(mDragStart.y, at.y));
        mDragRect.extent.set(std::abs(at.x - mDragStart.x), std::abs(at.y - mDragStart.y));
        mLastEvent = event;
        return;
    }
    if (!mGizmoHit && !(over && mSelection->contains(over))) {
        mLastEvent = event;
        return;
    }
    // A locked member freezes the whole selection.
    if (anySelectedLocked()) {
        return;
    }
    // Rotating and scaling always count as a change; moveDrag reports whether it moved anything,
    // and the client transforms are refreshed only then.
    bool moved = true;
    switch (mMode) {
    case Rotate:
        rotateDrag(event);
        break;
    case Scale:
        scaleDrag(event);
        break;
    default:
        moved = moveDrag(event);
        break;
    }
    if (moved) {
        updateClientTransforms();
    }
    mLastEvent = event;
}

void WorldEditor::endDragRect() {
    mDragRectActive = false;
    clearSelection();
    // Copied to weak references first, because onSelect may delete objects, which would shift the
    // indices of mDragSelection.
    std::vector<SimObjectPtr<SceneObject>> gathered;
    for (U32 i = 0; i < mDragSelection->size(); ++i) {
        gathered.emplace_back((*mDragSelection)[i]);
    }
    for (SimObjectPtr<SceneObject>& object : gathered) {
        if (object) {
            callSelf("onSelect", object);
        }
        // Tested again because the onSelect call just above may have deleted this very object.
        if (object) {
            mSelection->add(object);
        }
    }
    mDragSelection->clear();
    if (mSelection->size() > 0) {
        callRedirect("onClick", (*mSelection)[0]);
    }
}

void WorldEditor::mouseUp3D(const EditorMouseEvent3D& event) {
    SimObjectPtr<WorldEditor> self(this);
    mMouseDown = false;
    mGizmoHit = false;
    if (mDragRectActive) {
        endDragRect();
    } else {
        if (mDragging && mSelection->size() > 0 && hasMethod("onEndDrag")) {
            callRedirect("onEndDrag", (*mSelection)[0]);
        }
        // onEndDrag may have deleted the editor; nothing below may touch its members in that case.
        if (!self) {
            return;
        }
        // The object from the press is told of its changes before mHitInfo is reused for what now
        // lies under the mouse.
        if (SceneObject* edited = mHitInfo.object) {
            edited->inspectPostApply();
        }
        mHitInfo.object = nullptr;
        if (gizmoHitTest(event)) {
            setCursor(HandCursor);
        } else {
            RayHitInfo hit;
            if (pick(event, &hit) && !isIgnored(hit.object)) {
                setCursor(HandCursor);
                mHitInfo = hit;
            } else {
                setCursor(ArrowCursor);
            }
        }
        mMouseOverObject = mHitInfo.object;
    }
    if (self) {
        // Pairs with captureMouse in mouseDown3D.
        releaseMouse();
    }
}

void WorldEditor::mouseLeave3D(const EditorMouseEvent3D&) {
    setCursor(DefaultCursor);
}

void WorldEditor::cursorQuery3D(const EditorMouseEvent3D&, GuiCursor*& cursor, bool& showCursor) {
    cursor = mCurrentCursor;
    showCursor = true;
}

void WorldEditor::reportGuiStatus() {
    // Chooses its receiver as callRedirect does, but passes an empty argument in place of an
    // object id.
    SimObject* receiver = mRedirectId ? Sim::lookupObjectById(mRedirectId) : nullptr;
    Con::executeObjectMethod(receiver ? receiver : this, 2, "onGuiUpdate", "");
}
