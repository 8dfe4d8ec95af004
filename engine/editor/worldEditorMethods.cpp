// The world editor's selection changes by script and its script methods.
#include "editor/worldEditor.h"

#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "platform/platformString.h"

#include <cstdio>
#include <strings.h>
#include <vector>

// ---- Selection by script -------------------------------------------------------------------

void WorldEditor::clearSelection() {
    if (selectionLocked) {
        return;
    }
    // The script callback may delete the editor itself, so the weak reference is tested before any
    // member is touched again. The callback runs first, while the selection can still be read.
    SimObjectPtr<WorldEditor> self(this);
    Con::executeObjectMethod(this, 1, "onClearSelection");
    if (self) {
        mSelection->clear();
    }
}

void WorldEditor::selectObject(SceneObject* object) {
    if (selectionLocked || !object || isIgnored(object)) {
        return;
    }
    // onSelect runs before the object joins the selection and may delete it; the weak reference
    // then reads as null and nothing is added.
    SimObjectPtr<SceneObject> held(object);
    callSelf("onSelect", object);
    if (held) {
        mSelection->add(held);
    }
}

void WorldEditor::unselectObject(SceneObject* object) {
    if (selectionLocked || !object || isIgnored(object)) {
        return;
    }
    // The opposite order to selectObject: the object has already left when the callback runs, so a
    // script that asks isSelectedObject there gets false.
    mSelection->remove(object);
    callSelf("onUnSelect", object);
}

bool WorldEditor::isSelectedObject(SceneObject* object) {
    return object && !isIgnored(object) && mSelection->contains(object);
}

void WorldEditor::deleteSelection() {
    if (mSelection->size() == 0) {
        return;
    }
    isDirty = true;
    // Each deleted object leaves the selection through its delete notification; weak
    // references, as deleting one may delete others.
    std::vector<SimObjectPtr<SceneObject>> members;
    // Indexing the live selection while deleting would skip members. With A, B and C, deleting A
    // moves B to index 0, and index 1 would then be C.
    for (U32 i = 0; i < mSelection->size(); ++i) {
        members.emplace_back((*mSelection)[i]);
    }
    for (SimObjectPtr<SceneObject>& object : members) {
        if (object) {
            object->deleteSelf();
        }
    }
}

void WorldEditor::clearIgnoreList() {
    // The entries stay in the list; only their flags are reset.
    for (ClassInfo& info : mClassInfoList) {
        info.ignore = false;
    }
}

// ---- Script methods ------------------------------------------------------------------------

namespace {

// Gives null both for an unknown name and for an object that is not a SceneObject. The select,
// unselect and is-selected methods accept null, so the script methods pass the result on
// unchecked.
SceneObject* sceneObjectNamed(const char* text) {
    return dynamic_cast<SceneObject*>(Sim::lookupObject(text));
}

const char* pointText(const Point3F& point) {
    // Each %g prints at most six significant digits, about 13 characters with sign and exponent,
    // so three numbers and two spaces fit well within 96.
    char* text = Con::allocReturnString(96);
    std::snprintf(text, 96, "%g %g %g", point.x, point.y, point.z);
    return text;
}

// The position in this table is the mode number: getMode indexes it with mode() and setMode passes
// the matching index on, so the order must follow the editor's mode values.
const char* const ModeNames[3] = {"move", "rotate", "scale"};

} // namespace

ConsoleMethod(WorldEditor, ignoreObjClass, void, 3, 0, "(class, ...)") {
    // Script arguments start at index 2, after the method name and the object, and the loop takes
    // as many class names as were given.
    for (S32 i = 2; i < argc; ++i) {
        object->ignoreObjClass(argv[i], true);
    }
}

ConsoleMethod(WorldEditor, clearIgnoreList, void, 2, 2, "()") {
    object->clearIgnoreList();
}

ConsoleMethod(WorldEditor, undo, void, 2, 2, "()") {
    object->undo();
}

ConsoleMethod(WorldEditor, redo, void, 2, 2, "()") {
    object->redo();
}

ConsoleMethod(WorldEditor, clearSelection, void, 2, 2, "()") {
    object->clearSelection();
}

ConsoleMethod(WorldEditor, selectObject, void, 3, 3, "(object)") {
    object->selectObject(sceneObjectNamed(argv[2]));
}

ConsoleMethod(WorldEditor, unselectObject, void, 3, 3, "(object)") {
    object->unselectObject(sceneObjectNamed(argv[2]));
}

ConsoleMethod(WorldEditor, invertSelectObject, void, 3, 3, "(object)") {
    SceneObject* target = sceneObjectNamed(argv[2]);
    // A null or ignored target counts as not selected and goes to selectObject, which returns
    // without doing anything.
    if (object->isSelectedObject(target)) {
        object->unselectObject(target);
    } else {
        object->selectObject(target);
    }
}

ConsoleMethod(WorldEditor, getSelectionSize, S32, 2, 2, "()") {
    return S32(object->selection().size());
}

ConsoleMethod(WorldEditor, getSelectedObject, S32, 3, 3, "(index)") {
    const S32 index = stringToInt(argv[2]);
    // The negative test comes before the cast to U32 below, which would turn -1 into a huge index.
    // With three members, 0 to 2 are valid and anything else logs an error and returns -1.
    if (index < 0 || index >= S32(object->selection().size())) {
        Con::logError("WorldEditor::getSelectedObject: invalid object index");
        return -1;
    }
    return S32(object->selection()[U32(index)]->getId());
}

ConsoleMethod(WorldEditor, isSelectedObject, bool, 3, 3, "(object)") {
    return object->isSelectedObject(sceneObjectNamed(argv[2]));
}

ConsoleMethod(WorldEditor, getSelectionCentroid, const char*, 2, 2, "()") {
    // An empty selection gives "0 0 0", because the mean is reset to the origin before summing.
    return pointText(object->selection().centroid());
}

ConsoleMethod(WorldEditor, getSelectionBoxCentroid, const char*, 2, 2, "()") {
    return pointText(object->selection().boxCentroid());
}

ConsoleMethod(WorldEditor, getSelectionBoxRadius, const char*, 2, 2, "()") {
    char* text = Con::allocReturnString(32);
    // The radius goes back as text in a console return buffer; an empty selection gives "0".
    std::snprintf(text, 32, "%g", object->selection().boxRadius());
    return text;
}

ConsoleMethod(WorldEditor, dropSelection, void, 2, 2, "()") {
    object->dropSelection();
}

ConsoleMethod(WorldEditor, deleteSelection, void, 2, 2, "()") {
    object->deleteSelection();
}

ConsoleMethod(WorldEditor, copySelection, void, 2, 2, "()") {
    object->copySelection();
}

ConsoleMethod(WorldEditor, pasteSelection, void, 2, 2, "()") {
    object->pasteSelection();
}

ConsoleMethod(WorldEditor, canPasteSelection, bool, 2, 2, "()") {
    return object->canPasteSelection();
}

ConsoleMethod(WorldEditor, hideSelection, void, 3, 3, "(bool)") {
    const bool hide = stringToBool(argv[2]);
    WorldEditor::Selection& selection = object->selection();
    for (U32 i = 0; i < selection.size(); ++i) {
        // Members without a ghost are passed over and keep their state.
        if (WorldEditor::ghostOf(selection[i])) {
            WorldEditor::setHidden(selection[i], hide);
        }
    }
}

ConsoleMethod(WorldEditor, invertHiddenSelection, void, 2, 2, "()") {
    WorldEditor::Selection& selection = object->selection();
    for (U32 i = 0; i < selection.size(); ++i) {
        if (WorldEditor::ghostOf(selection[i])) {
            // Each member flips on its own, so a mixed selection stays mixed: one hidden and one
            // shown become one shown and one hidden.
            WorldEditor::setHidden(selection[i], !WorldEditor::isHidden(selection[i]));
        }
    }
}

ConsoleMethod(WorldEditor, lockSelection, void, 3, 3, "(bool)") {
    const bool lock = stringToBool(argv[2]);
    WorldEditor::Selection& selection = object->selection();
    for (U32 i = 0; i < selection.size(); ++i) {
        // Unlike hiding, this applies to members without a ghost too.
        WorldEditor::setLocked(selection[i], lock);
    }
}

ConsoleMethod(WorldEditor, redirectConsole, void, 3, 3, "(objectId)") {
    // When the stored id is zero or names no living object, callRedirect and reportGuiStatus
    // address the editor itself.
    object->setRedirectId(SimObjectId(stringToInt(argv[2])));
}

ConsoleMethod(WorldEditor, getMode, const char*, 2, 2, "()") {
    return ModeNames[object->mode()];
}

ConsoleMethod(WorldEditor, setMode, void, 3, 3, "(name)") {
    for (S32 mode = 0; mode < 3; ++mode) {
        // Case is ignored, so "Rotate" matches entry 1. A name that matches nothing only logs a
        // warning and leaves the mode alone.
        if (strcasecmp(argv[2], ModeNames[mode]) == 0) {
            object->setMode(mode);
            return;
        }
    }
    Con::logWarning("worldEditor.setMode: invalid mode '%s'", argv[2]);
}

ConsoleMethod(WorldEditor, addUndoState, void, 2, 2, "()") {
    object->addUndoState();
}
