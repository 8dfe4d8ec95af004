// GuiInspectorGroup: one collapsible group of the object inspector: a header with its
// caption and a box, and below it an inner stack of rows, one per field of the target's
// class that belongs to the group ("General" takes the fields declared outside every
// group). Collapsing and expanding animate the height over the 32 ms ticks.
#pragma once

#include "gui/guiTickCtrl.h"

class GuiInspector;
class GuiInspectorField;
class GuiStackControl;

class GuiInspectorGroup : public GuiTickCtrl {
public:
    DECLARE_CONOBJECT(GuiInspectorGroup, GuiTickCtrl);
    static void registerFields();

    static constexpr S32 MarginWidth = 18;
    static constexpr S32 HeaderHeight = 18;

    GuiInspectorGroup();
    GuiInspectorGroup(const char* caption, GuiInspector* inspector, SimObject* target);

    bool onAdd() override;
    void resize(const Point2I& position, const Point2I& extent) override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    void onMouseDown(const GuiEvent& event) override;
    void processTick() override;

    // ---- Operations added by groups, in their fixed order ----
    virtual S32 expandedHeight();
    // A row of the class the console type names, unbound; null for the plain text row.
    virtual GuiInspectorField* createFieldFor(S32 typeId);
    // The row whose field name is the name (any letter case), or null.
    virtual GuiInspectorField* findRow(const char* name);
    // Adds the rows missing and refreshes the others; false without a target.
    virtual bool buildRows();

    // Starts animating to the height; ignored while animating or when already there.
    void animateTo(S32 height);

    StringTableEntry getCaption() const { return mCaption; }
    SimObject* getTarget() const { return mTarget.getObject(); }
    GuiInspector* getInspector() const { return mInspector.getObject(); }
    GuiStackControl* getInnerStack() const { return mStack.getObject(); }
    U32 rowCount() const { return mRows.size(); }
    GuiInspectorField* rowAt(U32 index) const { return mRows[index].getObject(); }
    bool isExpanded() const { return mExpanded; }
    bool isAnimating() const { return mAnimating; }

protected:
    // Registers the row, lists it and stacks it; a row that fails to register is deleted.
    bool addRow(GuiInspectorField* row);
    // Deletes every row.
    void clearRows();
    // Sets the height to the expanded height when expanded and it differs.
    void fitExpandedHeight();
    // The header's caption and box, the body and the children.
    void renderGroup(const Point2I& offset, const RectI& updateRect);

    StringTableEntry mCaption = nullptr;
    SimObjectPtr<SimObject> mTarget;
    SimObjectPtr<GuiInspector> mInspector;
    bool mExpanded = true;
    bool mAnimating = false;
    bool mCollapsing = false;
    S32 mAnimateTarget = HeaderHeight;
    S32 mAnimateStep = 1;
    Vector<SimObjectPtr<GuiInspectorField>> mRows;
    SimObjectPtr<GuiStackControl> mStack;

private:
    // Shows one field, or one element of it (element -1 for a field of one element); true
    // when a row was created.
    bool showField(const AbstractClassRep::Field& field, S32 element);
    void placeInnerStack(bool withPosition);
};
