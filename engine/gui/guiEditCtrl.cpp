// GuiEditCtrl: the selection and its callbacks, the content control and the add set,
// alignment and spacing, order, moving, sizing and deleting the selection, copy and paste
// through the selection file and the clipboard, and the script methods.
#include "gui/guiEditCtrl.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/objectTextReader.h"
#include "console/sim.h"
#include "console/stringStack.h"
#include "core/fileStream.h"
#include "core/log.h"
#include "core/resManager.h"
#include "platform/platformInput.h"
#include "platform/platformString.h"

#include <algorithm>
#include <climits>
#include <string>

// Keeps the list of controls being edited and moves, sizes, arranges, orders, deletes, copies and
// pastes them; the script methods at the end mostly convert arguments and pass them on. The list
// holds object pointers that turn null when a control is deleted, and selection() drops those
// before handing the list out. New and pasted controls go into the add set, for which
// addSetOrContent falls back to the content control. Scripts hear of changes through
// onClearSelected, onAddSelected and onSelect, but addSelection and removeSelection send no
// callback.
IMPLEMENT_CONOBJECT(GuiEditCtrl);

namespace {

// Wrapped around the clipboard's text, so that pasting makes one set of the copied controls.
const char ClipboardOpening[] = "new SimSet(guiClipboard) {\n";
const char ClipboardClosing[] = "};\n";

GuiControl* controlNamed(const char* text) {
    return dynamic_cast<GuiControl*>(Sim::lookupObject(text));
}

// The text is read as a number and not looked up as a name, so script callers of addSelection and
// removeSelection must pass ids.
GuiControl* controlWithId(const char* text) {
    return dynamic_cast<GuiControl*>(Sim::lookupObjectById(SimObjectId(stringToInt(text))));
}

// Pasted text may make plain sets (the wrapper) and controls, nothing else.
bool isPastableClass(const AbstractClassRep* rep) {
    // The set class must match exactly, so a class derived from SimSet is refused unless it is a
    // control; controls may be of any subclass.
    return rep == SimSet::getStaticClassRep() ||
           rep->isClassOrSubclassOf(GuiControl::getStaticClassRep());
}

bool guiEditCtrlReadWholeFile(const char* fileName, std::string& text) {
    FileStream stream;
    if (!stream.open(fileName, File::Read)) {
        return false;
    }
    text.resize(stream.size());
    // An empty file counts as success and is tested first, so no read of zero bytes is attempted.
    return text.empty() || stream.readBytes(U32(text.size()), &text[0]);
}

} // namespace

GuiEditCtrl::GuiEditCtrl() {
    // This flag doubles as the editing switch that setEditMode sets.
    mActive = true;
}

// ---- Callbacks and selection ---------------------------------------------------------------

void GuiEditCtrl::notify(const char* callback) {
    // The count covers the callback's name and its arguments: 1 here, 2 in the overload that adds
    // the control's id as text.
    Con::executeObjectMethod(this, 1, callback);
}

void GuiEditCtrl::notify(const char* callback, GuiControl* control) {
    const Con::NumberText id{S32(control->getId())};
    Con::executeObjectMethod(this, 2, callback, id.text);
}

void GuiEditCtrl::clearAndNotify() {
    // The callback goes out before the list is emptied, so a handler can still read the old
    // selection through getSelected.
    notify("onClearSelected");
    mSelection.clear();
}

void GuiEditCtrl::appendAndNotify(GuiControl* control) {
    // A locked control is passed over without a callback. select makes the same test itself;
    // addSelection makes none.
    if (control->isLocked()) {
        return;
    }
    mSelection.pushBack(SimObjectPtr<GuiControl>(control));
    notify("onAddSelected", control);
}

void GuiEditCtrl::notifySingleSelected() {
    // selection() has just dropped null entries, so element 0 is a live control.
    if (selection().size() == 1) {
        notify("onSelect", mSelection[0].getObject());
    }
}

bool GuiEditCtrl::isSelected(GuiControl* control) {
    const auto& selected = selection();
    return std::any_of(selected.begin(), selected.end(),
                       [control](const SimObjectPtr<GuiControl>& c) { return c == control; });
}

// Deleted controls leave the selection as soon as it is next looked at.
const Vector<SimObjectPtr<GuiControl>>& GuiEditCtrl::selection() {
    // remove_if moves the live entries to the front in their old order, and the loop trims what
    // remains behind them. The comparison relies on popBack leaving the storage where it is. The
    // returned reference is the member itself, so a caller that may change the list while walking
    // it needs a copy, as deleteSelection makes.
    const SimObjectPtr<GuiControl>* kept = std::remove_if(
        mSelection.begin(), mSelection.end(), [](const SimObjectPtr<GuiControl>& c) { return !c; });
    while (mSelection.end() != kept) {
        mSelection.popBack();
    }
    return mSelection;
}

GuiControl* GuiEditCtrl::addSetOrContent() {
    // The fallback is stored, so once the add set is cleared or deleted, the content control takes
    // its place for later calls too. The result is null when neither exists.
    if (!mCurrentAddSet) {
        mCurrentAddSet = mContentControl.getObject();
    }
    return mCurrentAddSet.getObject();
}

// ---- Editing switch, content and add set ---------------------------------------------------

void GuiEditCtrl::setEditMode(bool on) {
    mActive = on;
    clearAndNotify();
    // Switching on while awake forgets the add set, so the next addSetOrContent starts from the
    // content control. Switching off keeps it.
    if (mActive && mAwake) {
        mCurrentAddSet = nullptr;
    }
}

bool GuiEditCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    // Each wake starts with editing on and nothing selected, even if editing was switched off
    // before the sleep.
    setEditMode(true);
    return true;
}

void GuiEditCtrl::onSleep() {
    Parent::onSleep();
}

void GuiEditCtrl::setRoot(GuiControl* root) {
    mContentControl = root;
    mCurrentAddSet = root;
    // The old selection may lie outside the new root's tree, so it does not survive the change.
    clearAndNotify();
}

void GuiEditCtrl::addNewControl(GuiControl* control) {
    if (GuiControl* addSet = addSetOrContent()) {
        addSet->addObject(control);
    }
    // Clearing and selecting follow the insertion, so handlers find the control already in its
    // set. A locked control is inserted but not selected.
    clearAndNotify();
    appendAndNotify(control);
}

void GuiEditCtrl::addSelection(GuiControl* control) {
    // Callers must see to duplicates: a control added twice is listed twice, and moveSelection
    // would shift it by twice the delta.
    mSelection.pushBack(SimObjectPtr<GuiControl>(control));
}

void GuiEditCtrl::removeSelection(GuiControl* control) {
    const auto found = std::find(mSelection.begin(), mSelection.end(), control);
    if (found != mSelection.end()) {
        mSelection.eraseAt(U32(found - mSelection.begin()));
    }
}

void GuiEditCtrl::select(GuiControl* control) {
    // The content control cannot be selected this way; choosing it makes it the add set and
    // empties the selection. For another control the parent becomes the add set, so new controls
    // land beside it, even when the control is locked and stays unselected.
    if (control == mContentControl) {
        mCurrentAddSet = control;
        clearAndNotify();
        return;
    }
    clearAndNotify();
    mCurrentAddSet = control->getParent();
    if (!control->isLocked()) {
        mSelection.pushBack(SimObjectPtr<GuiControl>(control));
    }
}

void GuiEditCtrl::setCurrentAddSet(GuiControl* control) {
    // Choosing the present set again keeps the selection and sends no callback.
    if (control == mCurrentAddSet) {
        return;
    }
    clearAndNotify();
    mCurrentAddSet = control;
}

void GuiEditCtrl::selectAll() {
    GuiControl* addSet = mCurrentAddSet.getObject();
    if (!addSet) {
        return;
    }
    clearAndNotify();
    Vector<SimObjectPtr<SimObject>> children;
    // The loop walks a snapshot because an onAddSelected handler may change the set. A child
    // deleted meanwhile reads as null and fails the cast.
    addSet->snapshotMembers(children);
    for (SimObjectPtr<SimObject>& child : children) {
        if (auto* control = dynamic_cast<GuiControl*>(child.getObject())) {
            appendAndNotify(control);
        }
    }
}

// ---- Arranging the selection ---------------------------------------------------------------

void GuiEditCtrl::justifySelection(S32 mode) {
    Vector<GuiControl*> controls;
    for (const SimObjectPtr<GuiControl>& c : selection()) {
        controls.pushBack(c.getObject());
    }
    // At least two controls are needed, which also keeps gaps, the divisor below, from being 0.
    // The range test relies on the modes being consecutive from JustifyLeft to SpaceHorizontal.
    if (controls.size() < 2 || mode < JustifyLeft || mode > SpaceHorizontal) {
        return;
    }
    // The limits start inverted so that the first control sets all four. The box is measured in
    // full before anything moves, so placing one control does not affect the next.
    S32 left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    S32 widths = 0, heights = 0;
    for (GuiControl* c : controls) {
        const RectI& b = c->getBounds();
        left = std::min(left, b.point.x);
        right = std::max(right, b.point.x + b.extent.x);
        top = std::min(top, b.point.y);
        bottom = std::max(bottom, b.point.y + b.extent.y);
        widths += b.extent.x;
        heights += b.extent.y;
    }
    auto place = [](GuiControl* c, S32 x, S32 y) { c->resize(Point2I(x, y), c->getExtent()); };
    const S32 gaps = S32(controls.size()) - 1;
    switch (mode) {
    case JustifyLeft:
    case JustifyCenter:
    case JustifyRight:
        for (GuiControl* c : controls) {
            // With left 10 and right 110, a control 40 wide goes to 10 when aligned left, to 10 +
            // (100 - 40) / 2 = 40 when centred and to 110 - 40 = 70 when aligned right.
            const S32 width = c->getExtent().x;
            const S32 x = mode == JustifyLeft     ? left
                          : mode == JustifyCenter ? left + ((right - left - width) >> 1)
                                                  : right - width;
            place(c, x, c->getPosition().y);
        }
        break;
    case JustifyTop:
    case JustifyBottom:
        for (GuiControl* c : controls) {
            place(c, c->getPosition().x, mode == JustifyTop ? top : bottom - c->getExtent().y);
        }
        break;
    case SpaceVertical: {
        // The sort puts the controls in the order they have on screen; those at equal heights keep
        // their order of selection.
        std::stable_sort(controls.begin(), controls.end(), [](GuiControl* a, GuiControl* b) {
            return a->getPosition().y < b->getPosition().y;
        });
        // Heights 20, 30 and 20 between 0 and 100 leave 30 pixels, 15 for each of the two gaps, so
        // the tops become 0, 35 and 80. Heights that sum to more than the span give a negative
        // gap, and the controls overlap.
        const S32 gap = (bottom - top - heights) / gaps;
        S32 y = top;
        for (GuiControl* c : controls) {
            place(c, c->getPosition().x, y);
            y += c->getExtent().y + gap;
        }
        break;
    }
    case SpaceHorizontal: {
        std::stable_sort(controls.begin(), controls.end(), [](GuiControl* a, GuiControl* b) {
            return a->getPosition().x < b->getPosition().x;
        });
        // The division drops its remainder: 31 spare pixels over two gaps give 15 each, so the
        // last right edge lands one pixel short of the old one.
        const S32 gap = (right - left - widths) / gaps;
        S32 x = left;
        for (GuiControl* c : controls) {
            place(c, x, c->getPosition().y);
            x += c->getExtent().x + gap;
        }
        break;
    }
    }
}

void GuiEditCtrl::bringToFront() {
    GuiControl* addSet = addSetOrContent();
    if (addSet && selection().size() == 1) {
        // A null second argument stands for the end of the set's order, which is the front;
        // pushToBack places the control before the first member instead.
        addSet->moveBefore(mSelection[0].getObject(), nullptr);
    }
}

void GuiEditCtrl::pushToBack() {
    GuiControl* addSet = addSetOrContent();
    // The test for an empty set has to come before at(0).
    if (addSet && !addSet->empty() && selection().size() == 1) {
        addSet->moveBefore(mSelection[0].getObject(), addSet->at(0));
    }
}

void GuiEditCtrl::deleteSelection() {
    // Works on a copy, since deleting a control can take selected descendants with it and scripts
    // may react to it. Their pointers in the copy then read null and are skipped.
    const Vector<SimObjectPtr<GuiControl>> doomed = selection();
    for (const SimObjectPtr<GuiControl>& c : doomed) {
        if (GuiControl* control = c.getObject()) {
            control->deleteSelf();
        }
    }
    mSelection.clear();
}

void GuiEditCtrl::moveSelection(const Point2I& delta) {
    for (const SimObjectPtr<GuiControl>& c : selection()) {
        c->resize(c->getPosition() + delta, c->getExtent());
    }
    notifySingleSelected();
}

void GuiEditCtrl::sizeSelection(const Point2I& delta) {
    for (const SimObjectPtr<GuiControl>& c : selection()) {
        c->resize(c->getPosition(), c->getExtent() + delta);
    }
    notifySingleSelected();
}

// ---- Copy and paste ------------------------------------------------------------------------

// The selection's object text goes to the file, then, read back, onto the clipboard.
void GuiEditCtrl::saveSelection(const char* fileName) {
    // An empty selection returns before the file is opened, leaving the earlier file and clipboard
    // as they were. The call also drops null entries, which lets the loop below use mSelection
    // directly.
    if (selection().empty()) {
        return;
    }
    ResManager* resources = ResManager::get();
    FileStream out;
    if (!resources || !resources->createFileForWrite(out, fileName, File::Write)) {
        Con::logError("GuiEditCtrl::saveSelection() - could not write file \"%s\".", fileName);
        return;
    }
    for (const SimObjectPtr<GuiControl>& c : mSelection) {
        c->writeAsScript(out, 0, 0);
    }
    // The file must be closed before it is read back, so that all the written text is in it.
    out.close();
    std::string text;
    if (!guiEditCtrlReadWholeFile(fileName, text)) {
        Con::logError("%s() - could not open file \"%s\".", "GuiEditCtrl::saveSelection", fileName);
        return;
    }
    setClipboardText(text.c_str());
}

// The clipboard's text, wrapped in a set, is written to the file and read as object text;
// the controls of the set join the add set and become the selection.
void GuiEditCtrl::loadSelection(const char* fileName) {
    // The file receives the wrapper as well, unlike the one saveSelection writes.
    const std::string text = std::string(ClipboardOpening) + getClipboardText() + ClipboardClosing;
    FileStream out;
    // The tests run in order: the path is checked before anything is opened, and close is checked
    // too because buffered data may fail to be written only then.
    if (!ResManager::isWritablePath(fileName) || !out.open(fileName, File::Write) ||
        !out.writeBytes(U32(text.size()), text.data()) || !out.close()) {
        Con::logError("%s() - could not open file \"%s\".", "GuiEditCtrl::loadSelection", fileName);
        return;
    }
    GuiControl* addSet = addSetOrContent();
    // Text that closes the wrapper early would declare objects beside it: one only.
    ObjectTextReader reader(isPastableClass, 1);
    // A failed read leaves the old selection in place, as it is cleared only once a set with
    // members has been found.
    if (!reader.read(text.data(), U32(text.size()), fileName)) {
        return;
    }
    SimObjectPtr<SimSet> clipboard(dynamic_cast<SimSet*>(reader.topLevel()[0]));
    if (clipboard && !clipboard->empty()) {
        clearAndNotify();
        Vector<SimObjectPtr<SimObject>> members;
        // A snapshot is walked because addObject and the callback may change the set's members.
        clipboard->snapshotMembers(members);
        for (SimObjectPtr<SimObject>& member : members) {
            auto* control = dynamic_cast<GuiControl*>(member.getObject());
            if (!control) {
                continue;
            }
            if (addSet) {
                addSet->addObject(control);
            }
            // Pushed directly, not through appendAndNotify, so a pasted control is selected even
            // when it is locked.
            mSelection.pushBack(SimObjectPtr<GuiControl>(control));
            notify("onAddSelected", control);
        }
    }
    // The set only carried the controls here, so it is deleted even when it turned out empty.
    if (clipboard) {
        clipboard->deleteSelf();
    }
}

// ---- Script methods ------------------------------------------------------------------------

ConsoleMethod(GuiEditCtrl, setRoot, void, 3, 3, "") {
    if (GuiControl* root = controlNamed(argv[2])) {
        object->setRoot(root);
    }
}

ConsoleMethod(GuiEditCtrl, addNewCtrl, void, 3, 3, "") {
    if (GuiControl* control = controlNamed(argv[2])) {
        object->addNewControl(control);
    }
}

ConsoleMethod(GuiEditCtrl, addSelection, void, 3, 3, "") {
    if (GuiControl* control = controlWithId(argv[2])) {
        object->addSelection(control);
    }
}

ConsoleMethod(GuiEditCtrl, removeSelection, void, 3, 3, "") {
    if (GuiControl* control = controlWithId(argv[2])) {
        object->removeSelection(control);
    }
}

ConsoleMethod(GuiEditCtrl, clearSelection, void, 2, 2, "") {
    object->clearSelection();
}

ConsoleMethod(GuiEditCtrl, select, void, 3, 3, "") {
    GuiControl* control = controlNamed(argv[2]);
    if (!control) {
        // A name that finds no control clears the selection, where setRoot and addNewCtrl would do
        // nothing.
        object->clearSelection();
        return;
    }
    object->select(control);
}

ConsoleMethod(GuiEditCtrl, setCurrentAddSet, void, 3, 3, "") {
    // An argument of 0 means the content control and is tested before the lookup, so it does not
    // end in the invalid-control message.
    if (stringToInt(argv[2]) == 0) {
        object->useContentAsAddSet();
        return;
    }
    GuiControl* control = controlNamed(argv[2]);
    if (!control) {
        Con::logInfo("%s(): Invalid control: %s", argv[0], argv[2]);
        return;
    }
    object->setCurrentAddSet(control);
}

ConsoleMethod(GuiEditCtrl, getCurrentAddSet, S32, 2, 2, "") {
    GuiControl* addSet = object->getCurrentAddSet();
    // None is reported as -1, which a script would take for true, so the result has to be compared
    // with -1.
    return addSet ? S32(addSet->getId()) : -1;
}

ConsoleMethod(GuiEditCtrl, toggle, void, 2, 2, "") {
    object->setEditMode(!object->isActive());
}

ConsoleMethod(GuiEditCtrl, justify, void, 3, 3, "") {
    // A mode out of range is ignored by justifySelection.
    object->justifySelection(stringToInt(argv[2]));
}

ConsoleMethod(GuiEditCtrl, bringToFront, void, 2, 2, "") {
    object->bringToFront();
}

ConsoleMethod(GuiEditCtrl, pushToBack, void, 2, 2, "") {
    object->pushToBack();
}

ConsoleMethod(GuiEditCtrl, deleteSelection, void, 2, 2, "") {
    object->deleteSelection();
}

ConsoleMethod(GuiEditCtrl, moveSelection, void, 4, 4, "") {
    object->moveSelection(Point2I(stringToInt(argv[2]), stringToInt(argv[3])));
}

ConsoleMethod(GuiEditCtrl, sizeSelection, void, 4, 4, "") {
    object->sizeSelection(Point2I(stringToInt(argv[2]), stringToInt(argv[3])));
}

ConsoleMethod(GuiEditCtrl, saveSelection, void, 3, 3, "") {
    object->saveSelection(argv[2]);
}

ConsoleMethod(GuiEditCtrl, loadSelection, void, 3, 3, "") {
    object->loadSelection(argv[2]);
}

ConsoleMethod(GuiEditCtrl, selectAll, void, 2, 2, "") {
    object->selectAll();
}

ConsoleMethod(GuiEditCtrl, getSelected, const char*, 2, 2, "") {
    std::string text;
    // A space follows each id: controls 12 and 15 give "12 15 " with a trailing space, and an
    // empty selection gives an empty string.
    for (const SimObjectPtr<GuiControl>& c : object->selection()) {
        text += std::to_string(c->getId());
        text += ' ';
    }
    // The text has to move into a return buffer because the local string ends with this method;
    // the extra byte holds the terminator.
    char* result = Con::allocReturnString(U32(text.size()) + 1);
    stringCopy(result, text.c_str());
    return result;
}
