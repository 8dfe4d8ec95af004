// GuiMLMessageVectorCtrl: appending arriving lines, rebuilding on any other change, and its
// script methods.
#include "gui/guiMLMessageVectorCtrl.h"

#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "core/log.h"

#include <cstring>

// Keeps one text in step with a message vector. A line arriving at the end is appended, while an
// insertion elsewhere, a deletion or a clearing rebuilds everything. mLinesShown counts the lines
// in the text and decides between the two.
IMPLEMENT_CONOBJECT(GuiMLMessageVectorCtrl);

void GuiMLMessageVectorCtrl::appendLine(U32 index, bool relayout) {
    if (mLinesShown > 0) {
        addText("\n", 1, false, false);
    }
    const char* text = mVector->getLine(index).text;
    // The scroll position is tested before the new line is laid out, so a reader who has scrolled
    // up is not pulled down.
    addText(text, U32(std::strlen(text)), relayout, relayout && isScrolledToBottom(BottomSlack));
    ++mLinesShown;
}

void GuiMLMessageVectorCtrl::lineInserted(U32 index) {
    if (index == mLinesShown) {
        appendLine(index, true);
    } else {
        rebuildText();
    }
}

void GuiMLMessageVectorCtrl::lineDeleted(U32) {
    rebuildText();
}

void GuiMLMessageVectorCtrl::vectorCleared() {
    rebuildText();
}

// One layout for the whole text, not one per line.
void GuiMLMessageVectorCtrl::rebuildText() {
    clearText();
    const U32 count = mVector ? mVector->getNumLines() : 0;
    for (U32 index = 0; index < count; ++index) {
        appendLine(index, index + 1 == count);
    }
}

void GuiMLMessageVectorCtrl::clearText() {
    setText("", 0, true);
    // Must be reset together with the text: appendLine puts a newline before a line whenever the
    // count is above zero.
    mLinesShown = 0;
}

ConsoleMethod(GuiMLMessageVectorCtrl, attach, bool, 3, 3, "(vector)") {
    auto* vector = dynamic_cast<MessageVector*>(Sim::lookupObject(argv[2]));
    if (!vector) {
        Con::logError("Could not find MessageVector: %s", argv[2]);
        return false;
    }
    return object->attach(vector);
}

ConsoleMethod(GuiMLMessageVectorCtrl, detach, void, 2, 2, "") {
    if (!object->getAttached()) {
        Con::logWarning("GuiMLMessageVectorCtrl: double detach");
        return;
    }
    object->detach();
}

ConsoleMethod(GuiMLMessageVectorCtrl, getAttached, S32, 2, 2, "") {
    MessageVector* vector = object->getAttached();
    return vector ? S32(vector->getId()) : 0;
}
