// GuiTextEditCtrl's script methods.
#include "gui/guiTextEditCtrl.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "platform/platformString.h"

// Lets script drive a text edit through thin wrappers around the control's own methods. The two
// numbers in each declaration bound the argument count, which includes two leading entries: a
// method without arguments says 2, 2, and the first real argument is argv[2]. Numbers arrive as
// text and go through stringToInt before the control sees them.
ConsoleMethod(GuiTextEditCtrl, getText, const char*, 2, 2, "") {
    return object->getText();
}

ConsoleMethod(GuiTextEditCtrl, getCursorPos, S32, 2, 2, "") {
    return object->getCursorPos();
}

ConsoleMethod(GuiTextEditCtrl, setCursorPos, void, 3, 3, "(position)") {
    object->setCursorPos(stringToInt(argv[2]));
}

ConsoleMethod(GuiTextEditCtrl, selectAll, void, 2, 2, "") {
    object->selectAll();
}

ConsoleMethod(GuiTextEditCtrl, setSelection, void, 4, 4, "(start, end)") {
    object->setSelection(stringToInt(argv[2]), stringToInt(argv[3]));
}

ConsoleMethod(GuiTextEditCtrl, getSelection, const char*, 2, 2, "") {
    // An S32 takes at most 11 characters, so two of them with the space and the terminator need 24
    // of the 32 bytes.
    return Con::formatReturnText(32, "%d %d", object->getSelectionStart(),
                                 object->getSelectionEnd());
}

ConsoleMethod(GuiTextEditCtrl, clearSelection, void, 2, 2, "") {
    object->clearSelection();
}

ConsoleMethod(GuiTextEditCtrl, doUndo, void, 2, 2, "") {
    object->undo();
}

ConsoleMethod(GuiTextEditCtrl, doCut, void, 2, 2, "") {
    object->cut();
}

ConsoleMethod(GuiTextEditCtrl, doCopy, void, 2, 2, "") {
    object->copy();
}

ConsoleMethod(GuiTextEditCtrl, doPaste, void, 2, 2, "") {
    object->paste();
}

ConsoleMethod(GuiTextEditCtrl, deleteSelection, void, 2, 2, "") {
    object->deleteSelection();
}

ConsoleMethod(GuiTextEditCtrl, reinjectOpenEvent, void, 2, 2, "") {
    object->reinjectOpenEvent();
}

ConsoleMethod(GuiTextEditCtrl, dumpHistory, void, 3, 3, "(file)") {
    object->dumpHistory(argv[2]);
}

ConsoleMethod(GuiTextEditCtrl, loadHistory, void, 3, 3, "(file)") {
    object->loadHistory(argv[2]);
}
