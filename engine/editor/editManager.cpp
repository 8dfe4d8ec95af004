// EditManager: editing mode while awake, and the camera bookmarks.
#include "editor/editManager.h"

#include "console/consoleFunctions.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "platform/platformString.h"

IMPLEMENT_CONOBJECT(EditManager);

namespace {

ShapeBase* localControlObject() {
    auto* connection = dynamic_cast<GameConnection*>(NetConnection::getLocalClientConnection());
    return connection ? connection->getControlObject() : nullptr;
}

bool validIndex(S32 index) {
    return index >= 0 && index < EditManager::BookmarkCount;
}

} // namespace

bool EditManager::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    NetObject::setEditorActive(true);
    return true;
}

void EditManager::onSleep() {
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
