// EditManager: editing mode while awake, and the camera bookmarks.
#include "editor/editManager.h"

#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "platform/platformString.h"

#include <vector>

// Waking this control calls the enable hook on the objects under "RootGroup" and then raises the
// shared editor flag; sleeping calls the disable hook and then lowers it. Separately, bookmarks
// copy the transform of the local client's control object into a numbered slot and back. That
// object is looked up afresh on each call, so a bookmark belongs to the slot and not to the object
// it was taken from.
IMPLEMENT_CONOBJECT(EditManager);

namespace {

ShapeBase* localControlObject() {
    // The cast gives null both for no connection and for one of another type, so callers need a
    // single null test.
    auto* connection = dynamic_cast<GameConnection*>(NetConnection::getLocalClientConnection());
    return connection ? connection->getControlObject() : nullptr;
}

bool validIndex(S32 index) {
    return index >= 0 && index < EditManager::BookmarkCount;
}

// Every object of the root group's tree of groups, met depth first. Weak references: a hook
// may delete objects.
void callEditorHooks(bool enable) {
    auto* root = dynamic_cast<SimSet*>(Sim::lookupObject("RootGroup"));
    if (!root) {
        return;
    }
    std::vector<SimObjectPtr<SimObject>> objects;
    // Collected in full before any hook runs, so hooks that change the groups cannot disturb the
    // walk.
    for (SimSetTreeIterator walk(root); walk.current(); walk.advanceGroupsOnly()) {
        objects.emplace_back(walk.current());
    }
    for (SimObjectPtr<SimObject>& object : objects) {
        if (!object) {
            continue;
        }
        if (enable) {
            object->onEditorEnable();
        } else {
            object->onEditorDisable();
        }
    }
}

} // namespace

bool EditManager::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    callEditorHooks(true);
    NetObject::setEditorActive(true);
    return true;
}

void EditManager::onSleep() {
    // Runs while the editor flag is still set, so the disable hooks see editing mode as active.
    callEditorHooks(false);
    NetObject::setEditorActive(false);
    Parent::onSleep();
}

void EditManager::setBookmark(S32 index) {
    ShapeBase* object = localControlObject();
    if (validIndex(index) && object) {
        mBookmarks[index] = object->getTransform();
    }
}

void EditManager::gotoBookmark(S32 index) {
    ShapeBase* object = localControlObject();
    if (validIndex(index) && object) {
        object->setTransform(mBookmarks[index]);
    }
}

ConsoleMethod(EditManager, setBookmark, void, 3, 3, "(index)") {
    object->setBookmark(stringToInt(argv[2]));
}

ConsoleMethod(EditManager, gotoBookmark, void, 3, 3, "(index)") {
    object->gotoBookmark(stringToInt(argv[2]));
}
