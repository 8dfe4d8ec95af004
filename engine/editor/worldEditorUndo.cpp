// The world editor's transform undo and redo, and the copy of the selection's transforms to
// its client ghosts after each change.
#include "editor/worldEditor.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "interior/interiorInstance.h"

WorldEditor::UndoRecord WorldEditor::makeRecord() const {
    UndoRecord record;
    for (U32 i = 0; i < mSelection->size(); ++i) {
        SceneObject* object = (*mSelection)[i];
        record.push_back({object->getTransform(), object->getScale(), S32(object->getId())});
    }
    return record;
}

void WorldEditor::pushRecord(std::vector<UndoRecord>& stack, UndoRecord record) {
    stack.insert(stack.begin(), std::move(record));
    // A stack holds at most undoLimit - 1 records; no limit at 0 or below.
    if (S32(stack.size()) == undoLimit) {
        stack.pop_back();
    }
    isDirty = true;
}

void WorldEditor::addUndoState() {
    pushRecord(mUndoStack, makeRecord());
    mRedoStack.clear();
}

void WorldEditor::applyRecord(std::vector<UndoRecord>& from, std::vector<UndoRecord>& to) {
    if (from.empty()) {
        return;
    }
    UndoRecord record = std::move(from.front());
    from.erase(from.begin());
    // The other stack gets the state being left, so that it can be gone back to.
    UndoRecord current;
    for (const UndoEntry& entry : record) {
        auto* object = dynamic_cast<SceneObject*>(Sim::lookupObjectById(SimObjectId(entry.objectId)));
        if (!object) {
            continue;
        }
        current.push_back({object->getTransform(), object->getScale(), entry.objectId});
        if (SceneObject* ghost = ghostOf(object)) {
            ghost->setTransform(entry.transform);
            ghost->setScale(entry.scale);
        }
        object->setTransform(entry.transform);
        object->setScale(entry.scale);
    }
    pushRecord(to, std::move(current));
    mSelection->invalidateCentroid();
}

void WorldEditor::undo() {
    applyRecord(mUndoStack, mRedoStack);
}

void WorldEditor::redo() {
    applyRecord(mRedoStack, mUndoStack);
}

void WorldEditor::updateClientTransforms() {
    std::vector<SimObjectPtr<SceneObject>> members;
    for (U32 i = 0; i < mSelection->size(); ++i) {
        members.emplace_back((*mSelection)[i]);
    }
    for (SimObjectPtr<SceneObject>& object : members) {
        SceneObject* ghost = object ? ghostOf(object) : nullptr;
        if (!ghost) {
            continue;
        }
        if (dynamic_cast<InteriorInstance*>(ghost)) {
            Con::executeFunction(1, "onNeedRelight");
            // The script may have removed either.
            ghost = object ? ghostOf(object) : nullptr;
        }
        if (ghost) {
            ghost->setTransform(object->getTransform());
            ghost->setScale(object->getScale());
        }
    }
}
