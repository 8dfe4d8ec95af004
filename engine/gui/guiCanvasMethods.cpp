// GuiCanvas's script methods.
#include "gui/guiCanvas.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/sim.h"
#include "core/log.h"
#include "platform/platformInput.h"
#include "platform/platformString.h"

#include <cstdio>

namespace {

// The named control, or null after logging "%s(): Invalid control: %s".
GuiControl* findControlOrLog(const char* method, const char* name) {
    // The cast gives null both for an unknown name and for an object of another class, so both are
    // logged.
    auto* control = dynamic_cast<GuiControl*>(Sim::lookupObject(name));
    if (!control) {
        Con::logInfoIn(Con::LogSystem::General, "%s(): Invalid control: %s", method, name);
    }
    return control;
}

// The named control; null for the empty text or anything that is not a control.
GuiControl* findControlOrNone(const char* name) {
    // Nothing is logged, because callers use null to mean "no control".
    return *name ? dynamic_cast<GuiControl*>(Sim::lookupObject(name)) : nullptr;
}

// No object gives "0", unlike getContent, which gives -1. Sixteen characters hold any 32-bit
// number with its sign.
const char* idText(const SimObject* object) {
    return Con::formatReturnText(16, "%d", object ? S32(object->getId()) : 0);
}

} // namespace

// Ends a right press from script, clearing the button flag and telling the holder or the hover
// control. The event is built here, so it doesn't carry the position or modifiers of the last real
// one.
ConsoleMethod(GuiCanvas, forceRightMouseUp, void, 2, 2, "") {
    GuiEvent event;
    event.mouseClickCount = 1;
    object->rootRightMouseUp(event);
    applyMouseLock(false);
    object->setCursorEnabled(true);
}

ConsoleMethod(GuiCanvas, getContent, S32, 2, 2, "") {
    GuiControl* content = object->getContent();
    return content ? S32(content->getId()) : -1;
}

ConsoleMethod(GuiCanvas, setContent, void, 3, 3, "") {
    // An empty name is ignored without the log line an unknown name gets.
    if (!*argv[2]) {
        return;
    }
    if (GuiControl* control = findControlOrLog(argv[0], argv[2])) {
        object->setContent(control);
    }
}

ConsoleMethod(GuiCanvas, pushDialog, void, 3, 4, "") {
    if (GuiControl* control = findControlOrLog(argv[0], argv[2])) {
        // Without a layer argument the dialog goes on layer 0, where the next setContent removes
        // it along with the old content.
        object->pushDialog(control, argc > 3 ? stringToInt(argv[3]) : 0);
    }
}

ConsoleMethod(GuiCanvas, popDialog, void, 2, 3, "") {
    if (argc < 3) {
        // Without a name this pops from layer 0, not from the top of the canvas: with dialogs on
        // layers 0 and 5, the one on 5 stays.
        object->popLayer(0);
    } else if (GuiControl* control = findControlOrLog(argv[0], argv[2])) {
        object->popDialog(control);
    }
}

ConsoleMethod(GuiCanvas, popLayer, void, 2, 3, "") {
    object->popLayer(argc > 2 ? stringToInt(argv[2]) : 0);
}

ConsoleMethod(GuiCanvas, cursorOn, void, 2, 2, "") {
    object->setCursorEnabled(true);
}

ConsoleMethod(GuiCanvas, cursorOff, void, 2, 2, "") {
    object->setCursorEnabled(false);
}

ConsoleMethod(GuiCanvas, getMouseControl, const char*, 2, 2, "") {
    return idText(object->getMouseOverControl());
}

ConsoleMethod(GuiCanvas, setCursor, void, 3, 3, "") {
    // Empty text removes the default cursor, while a wrong name is logged and leaves the current
    // one in place.
    if (!*argv[2]) {
        object->setDefaultCursor(nullptr);
        return;
    }
    auto* cursor = dynamic_cast<GuiCursor*>(Sim::lookupObject(argv[2]));
    if (!cursor) {
        Con::logInfoIn(Con::LogSystem::General, "%s is not a valid cursor.", argv[2]);
        return;
    }
    object->setDefaultCursor(cursor);
}

// In front-buffer mode renderScreen draws straight to the visible buffer and skips presenting.
ConsoleMethod(GuiCanvas, renderFront, void, 3, 3, "") {
    object->setRenderFront(stringToBool(argv[2]));
}

ConsoleMethod(GuiCanvas, showCursor, void, 2, 2, "") {
    object->setShowCursor(true);
}

ConsoleMethod(GuiCanvas, hideCursor, void, 2, 2, "") {
    object->setShowCursor(false);
}

ConsoleMethod(GuiCanvas, isCursorOn, bool, 2, 2, "") {
    return object->isCursorOn();
}

// Draws within this call if rendering is enabled, whereas reset only marks the canvas for
// redrawing.
ConsoleMethod(GuiCanvas, repaint, void, 2, 2, "") {
    object->repaint();
}

ConsoleMethod(GuiCanvas, reset, void, 2, 2, "") {
    object->resetUpdateRegions();
}

ConsoleMethod(GuiCanvas, getCursorPos, const char*, 2, 2, "") {
    const Point2I cursor = object->getCursorPoint();
    return Con::formatReturnText(64, "%d %d", cursor.x, cursor.y);
}

// Takes two numbers or one text holding both, so (10, 20) and ("10 20") give the same point.
ConsoleMethod(GuiCanvas, setCursorPos, void, 3, 4, "") {
    Point2I point(0, 0);
    if (argc == 4) {
        point = Point2I(stringToInt(argv[2]), stringToInt(argv[3]));
    } else {
        // A number that can't be read keeps its 0: "15" gives (15, 0).
        std::sscanf(argv[2], "%d %d", &point.x, &point.y);
    }
    object->setCursorPoint(point);
}

ConsoleMethod(GuiCanvas, getMouseButtonDown, bool, 2, 2, "") {
    return object->isMouseButtonDown();
}

ConsoleMethod(GuiCanvas, getMouseRightButtonDown, bool, 2, 2, "") {
    return object->isRightMouseButtonDown();
}

// When on, rootMouseDown gives the press to the first control hit, even an inactive one that isn't
// a modal target.
ConsoleMethod(GuiCanvas, setSelectNonModal, void, 3, 3, "") {
    object->setSelectNonModal(stringToBool(argv[2]));
}

ConsoleMethod(GuiCanvas, getSelectNonModal, bool, 2, 2, "") {
    return object->isSelectNonModal();
}

// Empty text or an unknown name gives null, which cancels the drag just as releaseDragControl
// does.
ConsoleMethod(GuiCanvas, setDragControl, void, 3, 3, "") {
    object->setDragControl(findControlOrNone(argv[2]));
}

ConsoleMethod(GuiCanvas, releaseDragControl, void, 2, 2, "") {
    object->setDragControl(nullptr);
}

ConsoleMethod(GuiCanvas, getDragControl, const char*, 2, 2, "") {
    return idText(object->getDragControl());
}

// Takes effect when called from a handler of the system drag event: the target is cleared before
// the handlers run and read once they return.
ConsoleMethod(GuiCanvas, setSystemDragTargetControl, void, 3, 3, "") {
    object->setSystemDragTargetControl(findControlOrNone(argv[2]));
}
