// GuiMLTextCtrl's script methods.
#include "gui/guiMLTextCtrl.h"

#include "console/consoleFunctions.h"
#include "platform/platformString.h"

#include <cstring>

// Script entry points that convert string arguments and forward to the control's public methods,
// holding no state of their own. A method's own arguments start at argv[2], so the argument limits
// count two more than the script passes: setText with 3 to 4 takes one or two. Its relayout
// argument defaults to true.
ConsoleMethod(GuiMLTextCtrl, setText, void, 3, 4, "(text [, relayout])") {
    object->setText(argv[2], U32(std::strlen(argv[2])), argc < 4 || stringToBool(argv[3]));
}

ConsoleMethod(GuiMLTextCtrl, getText, const char*, 2, 2, "") {
    return object->getTextContent();
}

ConsoleMethod(GuiMLTextCtrl, addText, void, 4, 5, "(text, relayout [, scrollToBottom])") {
    object->addText(argv[2], U32(std::strlen(argv[2])), stringToBool(argv[3]),
                    argc > 4 && stringToBool(argv[4]));
}

// Only sets the dirty flag, whereas forceReflow lays out at once and logs an error when the
// control is asleep.
ConsoleMethod(GuiMLTextCtrl, reformat, void, 2, 2, "") {
    object->markLayoutDirty();
}

// True means the position had to be clamped, not that it was accepted.
ConsoleMethod(GuiMLTextCtrl, setCursorPosition, bool, 3, 3, "(position)") {
    return object->setCursorPosition(stringToInt(argv[2]));
}

ConsoleMethod(GuiMLTextCtrl, getCursorPosition, S32, 2, 2, "") {
    return object->getCursorPosition();
}

ConsoleMethod(GuiMLTextCtrl, scrollToTag, void, 3, 3, "(id)") {
    object->scrollToTag(stringToInt(argv[2]));
}

ConsoleMethod(GuiMLTextCtrl, scrollToTop, void, 2, 2, "") {
    object->scrollToTop();
}

ConsoleMethod(GuiMLTextCtrl, forceReflow, void, 2, 2, "") {
    object->forceReflow();
}

ConsoleMethod(GuiMLTextCtrl, setAlpha, void, 3, 3, "(alpha)") {
    object->setAlpha(stringToFloat(argv[2]));
}
