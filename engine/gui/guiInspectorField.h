// GuiInspectorField: one row of the object inspector: the field's caption left of the
// divider the whole inspector shares and an edit control right of it. The plain row edits
// the field's text; the typed rows and the dynamic-field row derive from it. Dragging the
// divider moves it for every row.
#pragma once

#include "console/consoleObject.h"
#include "gui/guiControl.h"

#include <string>

class GuiCursor;
class GuiInspector;
class GuiInspectorGroup;

class GuiInspectorField : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiInspectorField, GuiControl);

    // The most divider drags leave between the divider and either end of a row.
    static constexpr S32 DividerMargin = 20;

    GuiInspectorField();
    // The plain text row of one field of the target, shown in the group.
    GuiInspectorField(GuiInspectorGroup* group, SimObject* target,
                      const AbstractClassRep::Field* field);

    bool onAdd() override;
    void resize(const Point2I& position, const Point2I& extent) override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    void queryCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;
    void onMouseUp(const GuiEvent& event) override;

    // ---- Operations added by rows, in their fixed order ----
    virtual void attachTarget(SimObject* object);
    virtual void attachGroup(GuiInspectorGroup* group);
    // arrayIndex: the element's text, or null for a field of one element.
    virtual void bindField(const AbstractClassRep::Field* field, const char* arrayIndex);
    virtual GuiControl* createEditor();
    virtual void showValue(const char* text);
    virtual const char* fieldName();
    virtual void applyValue(const char* text);
    virtual const char* readValue();

    StringTableEntry getCaption() const { return mCaption; }
    GuiControl* getEditControl() const { return mEdit.getObject(); }
    SimObject* getTarget() const { return mTarget.getObject(); }
    GuiInspectorGroup* getParentGroup() const;
    // Null when the row's group has no inspector.
    GuiInspector* getInspector() const;
    // The inspector's divider, or its default without one.
    S32 getDivider() const;

protected:
    // Gives a new edit control the object name "IE_<its class>_<target id>_Field" and
    // registers it; false when registration fails.
    bool registerEditControl(GuiControl* control);
    void placeEditControl();
    bool nearDivider(S32 localX) const;
    // Draws the caption and value cells, and the caption unless withCaption is false.
    void renderCells(const Point2I& offset, bool withCaption);

    StringTableEntry mCaption = nullptr;
    SimObjectPtr<GuiInspectorGroup> mParentGroup;
    SimObjectPtr<SimObject> mTarget;
    const AbstractClassRep::Field* mField = nullptr;
    StringTableEntry mArrayIndex = nullptr;
    SimObjectPtr<GuiControl> mEdit;
    SimObjectPtr<GuiCursor> mLeftRightCursor;
    bool mDraggingDivider = false;
    // The text fieldName gives.
    std::string mFieldNameText;
};

// Half the difference of a box and a font height, rounded down: where text sits centred
// in the box (negative when the font is taller).
S32 inspectorCentredOffset(S32 boxHeight, S32 fontHeight);

// A new control whose declared fields can be set by name, as a script "new" leaves it.
template <class T> T* newInspectorControl() {
    T* control = new T;
    control->setModStaticFields(true);
    return control;
}
