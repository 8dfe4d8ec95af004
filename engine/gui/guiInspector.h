// GuiInspector: the object inspector: a stack of groups of rows showing the script-visible
// fields of one target object, writing edits back to it by field name. The groups are
// "General", one per field group of the target's class and "Dynamic Fields".
#pragma once

#include "gui/guiInspectorGroup.h"
#include "gui/guiStackControl.h"

class GuiInspector : public GuiStackControl {
public:
    DECLARE_CONOBJECT(GuiInspector, GuiStackControl);

    static constexpr S32 DefaultDivider = 100;

    GuiInspector();

    void onRemove() override;
    void onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;

    // Shows the object's fields, or refreshes them when it is the target already. Only
    // while the inspector is in the canvas tree.
    void inspect(SimObject* object);
    // Deletes the groups and forgets the target.
    void uninspect();
    // Deletes the groups; the target stays.
    void clearGroups();
    // A group changed its height: lays out every group and row again.
    void groupResized();

    SimObject* getTarget() const { return mTarget.getObject(); }
    S32 getDivider() const { return mDivider; }
    void setDivider(S32 divider) { mDivider = divider; }
    U32 groupCount() const { return mGroups.size(); }
    GuiInspectorGroup* groupAt(U32 index) const { return mGroups[index].getObject(); }

private:
    void refreshGroups();
    void buildGroups(SimObject* object);
    // Registers the group (which builds its rows), lists it and adds it as a child.
    GuiInspectorGroup* addGroup(GuiInspectorGroup* group);
    GuiInspectorGroup* findGroup(const char* caption) const;

    Vector<SimObjectPtr<GuiInspectorGroup>> mGroups;
    SimObjectPtr<SimObject> mTarget;
    S32 mDivider = DefaultDivider;
};
