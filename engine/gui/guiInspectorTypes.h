// The inspector's typed rows: each serves one console type with an edit control of its
// own (a drop-down of the enumeration, a check box, a drop-down of profiles, a text box
// with a browse or colour-picker button) and names itself on that type at start-up, so
// the inspector creates it for every field of the type.
#pragma once

#include "gui/guiInspectorField.h"

class GuiButtonCtrl;

class GuiInspectorTypeEnum : public GuiInspectorField {
public:
    DECLARE_CONOBJECT(GuiInspectorTypeEnum, GuiInspectorField);
    static void registerFields();

    GuiControl* createEditor() override;
    void showValue(const char* text) override;
    // Sets the field by name, no element, without the target's edit notifications.
    void applyValue(const char* text) override;
    // The field by name, no element.
    const char* readValue() override;
};

class GuiInspectorTypeCheckBox : public GuiInspectorField {
public:
    DECLARE_CONOBJECT(GuiInspectorTypeCheckBox, GuiInspectorField);
    static void registerFields();

    GuiControl* createEditor() override;
    void showValue(const char* text) override;
};

class GuiInspectorTypeGuiProfile : public GuiInspectorTypeEnum {
public:
    DECLARE_CONOBJECT(GuiInspectorTypeGuiProfile, GuiInspectorTypeEnum);
    static void registerFields();

    GuiControl* createEditor() override;
};

// A text box and a button beside it at the row's right end.
class GuiInspectorButtonRow : public GuiInspectorField {
public:
    void resize(const Point2I& position, const Point2I& extent) override;
    void onRemove() override;

protected:
    // The text box; then the button with its command, registered and added to the row.
    GuiControl* createEditorWithButton(const char* buttonCommand);
    // The field's value as the inside of a script string literal.
    std::string escapedValue();

    SimObjectPtr<GuiButtonCtrl> mButton;
};

class GuiInspectorTypeFileName : public GuiInspectorButtonRow {
public:
    DECLARE_CONOBJECT(GuiInspectorTypeFileName, GuiInspectorField);
    static void registerFields();

    GuiControl* createEditor() override;
};

class GuiInspectorTypeColor : public GuiInspectorButtonRow {
public:
    DECLARE_CONOBJECT(GuiInspectorTypeColor, GuiInspectorField);

    GuiControl* createEditor() override;

protected:
    // The script function that opens the picker.
    StringTableEntry mPickerFunction = nullptr;
};

class GuiInspectorTypeColorI : public GuiInspectorTypeColor {
public:
    DECLARE_CONOBJECT(GuiInspectorTypeColorI, GuiInspectorTypeColor);
    static void registerFields();

    GuiInspectorTypeColorI();
};

class GuiInspectorTypeColorF : public GuiInspectorTypeColor {
public:
    DECLARE_CONOBJECT(GuiInspectorTypeColorF, GuiInspectorTypeColor);
    static void registerFields();

    GuiInspectorTypeColorF();
};
