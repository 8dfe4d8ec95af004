// The game views' script methods and "snapToggle".
#include "gui/gameTSCtrl.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "platform/platformString.h"

namespace {

// Gives script the world view's mouse position, drag threshold and last picked texture name, all
// read from state that the mouse handlers keep, and a switch that stops picking.
const char* mousePosText(const GameViewCtrl* view) {
    return Con::formatReturnText(64, "%d %d", view->lastMousePoint().x, view->lastMousePoint().y);
}

} // namespace

ConsoleMethod(GameTSCtrl, getMousePos, const char*, 2, 2, "()") {
    return mousePosText(object);
}

ConsoleMethod(GameTSCtrl, setRMBDragThresh, void, 3, 3, "(pixels)") {
    object->setRMBDragThresh(stringToInt(argv[2]));
}

ConsoleMethod(GameTSCtrl, getRMBDragThresh, S32, 2, 2, "()") {
    return object->getRMBDragThresh();
}

ConsoleMethod(GameTSCtrl, getLastRayCastTextureName, const char*, 2, 2, "()") {
    // The hit flag is tested first because the texture name in the ray result means something only
    // after a hit.
    return object->lastPickHit() ? object->rayInfo().textureName : "";
}

ConsoleFunction(snapToggle, void, 1, 1, "()") {
    // The flag is static, so one call affects every game view at once.
    GameViewCtrl::smPickingSuppressed = !GameViewCtrl::smPickingSuppressed;
}
