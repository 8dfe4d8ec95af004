// GuiScrollCtrl's script methods.
#include "gui/guiScrollCtrl.h"

#include "console/consoleFunctions.h"
#include "platform/platformString.h"

// The argument counts include the method name and the object, so a count of 4 means two script
// arguments, and x and y start at argv[2].
ConsoleMethod(GuiScrollCtrl, scrollTo, void, 4, 4, "(x, y)") {
    object->scrollTo(stringToInt(argv[2]), stringToInt(argv[3]));
}

ConsoleMethod(GuiScrollCtrl, scrollToTop, void, 2, 2, "") {
    object->scrollTo(0, 0);
}

ConsoleMethod(GuiScrollCtrl, scrollToBottom, void, 2, 2, "") {
    object->scrollToBottom();
}

ConsoleMethod(GuiScrollCtrl, isAtBottom, bool, 2, 2, "") {
    return object->isAtBottom(0);
}

ConsoleMethod(GuiScrollCtrl, isAtTop, bool, 2, 2, "") {
    return object->isAtTop();
}

// Names the down arrow's region directly, so the step is whatever scrollByRegion gives that arrow.
ConsoleMethod(GuiScrollCtrl, scrollDown, void, 2, 2, "") {
    object->scrollByRegion(GuiScrollCtrl::DownArrow);
}

ConsoleMethod(GuiScrollCtrl, scrollUp, void, 2, 2, "") {
    object->scrollByRegion(GuiScrollCtrl::UpArrow);
}
