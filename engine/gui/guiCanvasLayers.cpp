// The canvas's layers: the content (child 0), the dialogs sorted by layer above it, and tab
// navigation over the top layer. Controls leaving the canvas go back, asleep, to "GuiGroup".
#include "gui/guiCanvas.h"

#include "console/sim.h"
#include "platform/platformInput.h"
#include "platform/platformSplash.h"
#include "platform/platformWindow.h"

namespace {

// Keeps the canvas's children in drawing order, with the content first and the top layer last, and
// moves controls that leave into the parking group. Setting the content, pushing and popping a
// dialog share one ending: the focus moves, the accelerators are rebuilt, and onLayersChanged
// refreshes the drawing and the hover. Wake, push and pop callbacks may delete the control at
// hand, so guarded pointers are tested after them. Tab navigation looks only at the last child.
void parkInGuiGroup(GuiControl* control) {
    if (SimGroup* parking = Sim::guiGroup()) {
        parking->addObject(control);
    }
}

} // namespace

void GuiCanvas::onLayersChanged() {
    resetUpdateRegions();
    updateMouseOverAtCursor();
}

void GuiCanvas::setContent(GuiControl* control) {
    if (!control) {
        return;
    }
    // One flag for the whole process, not one for each canvas.
    static bool sFirstContent = true;
    if (sFirstContent) {
        sFirstContent = false;
        closeSplash(true); // the interface is up: the start-up picture goes
    }
    SimObjectPtr<GuiControl> content(control);
    // Parking takes children out of the canvas, so the walk needs a snapshot.
    Vector<SimObjectPtr<SimObject>> children;
    snapshotMembers(children);
    for (SimObjectPtr<SimObject>& member : children) {
        auto* child = static_cast<GuiControl*>(member.getObject());
        // Higher layers stay open over the new content, but a dialog pushed on layer 0 goes with
        // the old one.
        if (child && child != control && child->getLayer() == 0) {
            parkInGuiGroup(child);
        }
    }
    if (!content) {
        return;
    }
    if (empty() || childAt(0) != control) {
        addObject(control);
        if (!content) {
            return; // it failed to wake and was deleted
        }
        // addObject puts it last, above any open dialogs, so it has to be moved to the front.
        moveBefore(control, childAt(0));
    }
    changeFocus(control->firstTabStop());
    rebuildAccelerators(true);
    onLayersChanged();
    showCursor(true);
    applyMouseLock(false);
}

void GuiCanvas::pushDialog(GuiControl* control, S32 layer) {
    if (!control) {
        return;
    }
    SimObjectPtr<GuiControl> dialog(control);
    control->setLayer(layer);
    addObject(control);
    if (!dialog) {
        return; // it failed to wake and was deleted
    }
    // Sorts the new last child into place, above others of the same layer. Pushing layer 3 onto 0,
    // 0, 5 gives 0, 0, 5, 3 and then 0, 0, 3, 5.
    for (U32 i = 0; i < size(); ++i) {
        GuiControl* child = childAt(i);
        if (child != control && child->getLayer() > layer) {
            moveBefore(control, child);
            break;
        }
    }
    control->onDialogPush();
    if (!dialog) {
        return;
    }
    changeFocus(control->firstTabStop());
    rebuildAccelerators(false);
    onLayersChanged();
    showCursor(true);
    applyMouseLock(false);
}

void GuiCanvas::popDialog(GuiControl* control) {
    if (empty()) {
        return;
    }
    // Null means the topmost child, which is the content when no dialog is open.
    if (!control) {
        control = childAt(size() - 1);
    } else if (control->getGroup() != this) {
        return;
    }
    SimObjectPtr<GuiControl> dialog(control);
    control->onDialogPop();
    if (dialog) {
        parkInGuiGroup(control);
    }
    changeFocus(empty() ? nullptr : childAt(size() - 1)->getFirstResponder());
    rebuildAccelerators(false);
    onLayersChanged();
}

// Closes just one child, the topmost in that layer; for layer 0 that can be the content.
void GuiCanvas::popLayer(S32 layer) {
    for (S32 i = S32(size()) - 1; i >= 0; --i) {
        GuiControl* child = childAt(U32(i));
        if (child->getLayer() == layer) {
            popDialog(child);
            return;
        }
    }
}

// ---- Tab navigation -----------------------------------------------------------------------

void GuiCanvas::tabNext() {
    if (empty()) {
        return;
    }
    GuiControl* top = childAt(size() - 1);
    SimObjectPtr<GuiControl> focus(mFirstResponder.getObject());
    GuiControl* next = top->nextTabStop(focus, true);
    if (!next) {
        next = top->firstTabStop();
    }
    if (!next || next == focus.getObject()) {
        return;
    }
    SimObjectPtr<GuiControl> target(next);
    next->becomeFirstResponder(true);
    if (target) {
        target->onFocusGained();
    }
    // The old control is told last, when the new one already has the focus.
    if (focus) {
        focus->onFocusLost();
    }
}

void GuiCanvas::tabPrevious() {
    if (empty()) {
        return;
    }
    GuiControl* top = childAt(size() - 1);
    SimObjectPtr<GuiControl> focus(mFirstResponder.getObject());
    GuiControl* previous = top->previousTabStop(focus, true);
    if (!previous) {
        // The wrap goes the other way here, from the first stop to the last.
        previous = top->lastTabStop(true);
    }
    if (!previous || previous == focus.getObject()) {
        return;
    }
    SimObjectPtr<GuiControl> target(previous);
    previous->becomeFirstResponder(true);
    if (target) {
        target->onFocusGained();
    }
    if (focus) {
        focus->onFocusLost();
    }
}
