// GuiInspectorDatablockField: the inspector row of a field that points at a datablock: a
// drop-down of every named datablock of the field's class or a subclass of it.
#pragma once

#include "gui/guiInspectorField.h"

class GuiInspectorDatablockField : public GuiInspectorField {
public:
    DECLARE_CONOBJECT(GuiInspectorDatablockField, GuiInspectorField);

    GuiInspectorDatablockField() = default;
    explicit GuiInspectorDatablockField(const char* className);

    GuiControl* createEditor() override;

    // The class listed, found by name in any letter case; warns when there is none.
    void setClassName(const char* className);
    AbstractClassRep* getDatablockClass() const { return mDatablockClass; }

private:
    AbstractClassRep* mDatablockClass = nullptr;
};
