// GuiInspector: building the groups for a target, refreshing them, laying them out and its
// width inside a scroll container.
#include "gui/guiInspector.h"

#include "gui/guiCanvas.h"
#include "gui/guiInspectorDynamic.h"
#include "gui/guiInspectorGroup.h"
#include "gui/guiScrollCtrl.h"
#include "platform/platformString.h"

// Shows one target object as a stack of groups and keeps them in step with it. inspect either
// refreshes the present groups, when the object is the target already, or clears them and builds
// new ones from the class's field list. The groups are held through object handles that may turn
// null, so the loops test each one before use.
IMPLEMENT_CONOBJECT(GuiInspector);

GuiInspector::GuiInspector() {
    mPadding = 1;
}

void GuiInspector::onRemove() {
    clearGroups();
    Parent::onRemove();
}

void GuiInspector::onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) {
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
    if (!scroll) {
        Parent::onParentResized(oldParentExtent, newParentExtent);
        return;
    }
    // Only the width follows the scroll container: a parent 300 wide with a bar of 16 gives 280.
    // The height stays, as the stack's content decides it.
    resize(mBounds.point,
           Point2I(newParentExtent.x - scroll->getBarThickness() - 4, mBounds.extent.y));
}

void GuiInspector::clearGroups() {
    for (SimObjectPtr<GuiInspectorGroup>& group : mGroups) {
        if (group) {
            group->deleteSelf();
        }
    }
    mGroups.clear();
}

void GuiInspector::uninspect() {
    clearGroups();
    mTarget = nullptr;
}

// The inner stacks go first, because the outer stack places the groups by the heights they end up
// with.
void GuiInspector::groupResized() {
    for (SimObjectPtr<GuiInspectorGroup>& group : mGroups) {
        if (group && group->getInnerStack()) {
            group->getInnerStack()->updateStack();
        }
    }
    updateStack();
}

void GuiInspector::inspect(SimObject* object) {
    GuiCanvas* canvas = getRoot();
    if (!canvas) {
        return;
    }
    // Refreshing or building can move the focus, so it is noted here and put back at the end. The
    // handle reads as null if the focused control was deleted meanwhile.
    SimObjectPtr<GuiControl> responder = canvas->getFirstResponder();
    if (object == mTarget.getObject()) {
        refreshGroups();
    } else {
        buildGroups(object);
    }
    canvas->setFirstResponder(responder.getObject(), true);
}

void GuiInspector::refreshGroups() {
    SimObject* target = mTarget.getObject();
    target->inspectPreApply();
    target->inspectPostApply();
    // Applying may have deleted groups (a sleeping control drops its children's focus).
    Vector<SimObjectPtr<GuiInspectorGroup>> groups = mGroups;
    for (SimObjectPtr<GuiInspectorGroup>& group : groups) {
        if (group) {
            group->buildRows();
        }
    }
}

GuiInspectorGroup* GuiInspector::findGroup(const char* caption) const {
    for (const SimObjectPtr<GuiInspectorGroup>& group : mGroups) {
        if (group && stringCompareNoCase(group->getCaption(), caption) == 0) {
            return group.getObject();
        }
    }
    return nullptr;
}

// Takes ownership of the group. One that fails to register is deleted and never listed, and the
// caller gets null.
GuiInspectorGroup* GuiInspector::addGroup(GuiInspectorGroup* group) {
    if (!group->addToSim()) {
        delete group;
        return nullptr;
    }
    mGroups.pushBack(group);
    addObject(group);
    return group;
}

void GuiInspector::buildGroups(SimObject* object) {
    clearGroups();
    mTarget = object;
    GuiInspectorGroup* general = addGroup(new GuiInspectorGroup("General", this, object));
    for (const AbstractClassRep::Field& field : object->getClassRep()->fieldList()) {
        // The search ignores letter case, so sections called "Misc" and "misc" share one group,
        // and a section named "General" adds no second one.
        if (field.type == AbstractClassRep::StartGroupFieldType && !findGroup(field.groupName)) {
            addGroup(new GuiInspectorGroup(field.groupName, this, object));
        }
    }
    addGroup(new GuiInspectorDynamicGroup("Dynamic Fields", this, object));
    if (general && general->rowCount() == 0) {
        // General was the first group added to the emptied list, so it sits at index 0 whenever it
        // exists. The restack closes the gap it leaves.
        mGroups.eraseAt(0);
        general->deleteSelf();
        updateStack();
    }
}
