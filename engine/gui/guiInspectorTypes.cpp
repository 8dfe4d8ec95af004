// The inspector's typed rows: their registration on their console types and the edit
// controls they build.
#include "gui/guiInspectorTypes.h"

#include "console/consoleBaseType.h"
#include "console/consoleTypes.h"
#include "console/scriptEscapes.h"
#include "console/sim.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "gui/guiButtonCtrl.h"
#include "gui/guiCheckBoxCtrl.h"
#include "gui/guiControlProfile.h"
#include "gui/guiInspector.h"
#include "gui/guiPopUpMenuCtrl.h"
#include "gui/guiTextEditCtrl.h"
#include "platform/platformString.h"

#include <algorithm>
#include <string>

// Builds the edit controls of typed inspector rows and ties them to the fields they edit. At
// registration a row class puts its name on a console type; later createEditor makes the control,
// registers it and gives it a script command containing object ids. Running that command carries
// the new value back, straight to the target for the enumeration row and through the row's apply
// for the others. Text box rows share one builder, which adds a button whose command calls a
// script dialog with the row's apply as callback.
IMPLEMENT_CONOBJECT(GuiInspectorTypeEnum);
IMPLEMENT_CONOBJECT(GuiInspectorTypeCheckBox);
IMPLEMENT_CONOBJECT(GuiInspectorTypeGuiProfile);
IMPLEMENT_CONOBJECT(GuiInspectorTypeFileName);
IMPLEMENT_CONOBJECT(GuiInspectorTypeColor);
IMPLEMENT_CONOBJECT(GuiInspectorTypeColorI);
IMPLEMENT_CONOBJECT(GuiInspectorTypeColorF);

namespace {

// An id with no console type behind it is skipped, so that type simply keeps the row class it had.
void nameRowClass(S32 typeId, const char* rowClass) {
    if (ConsoleBaseType* type = ConsoleBaseType::byTypeId(typeId)) {
        type->setInspectorFieldType(rowClass);
    }
}

void guiInspectorTypesSetField(SimObject* object, const char* name, const char* value) {
    object->setFieldByName(internString(name), nullptr, value);
}

// A null object gives 0, so the commands below can be formatted without a separate null test for
// each id.
S32 guiInspectorTypesIdOf(SimObject* object) {
    return object ? S32(object->getId()) : 0;
}

// A drop-down with the profile every typed drop-down uses, showing the text.
GuiPopUpMenuCtrl* newPopUp(const char* text) {
    auto* popUp = newInspectorControl<GuiPopUpMenuCtrl>();
    guiInspectorTypesSetField(popUp, "profile", "InspectorTypeEnumProfile");
    popUp->setText(text);
    return popUp;
}

} // namespace

// ---- Enumerations ----

void GuiInspectorTypeEnum::registerFields() {
    Parent::registerFields();
    nameRowClass(TypeEnum, "GuiInspectorTypeEnum");
}

// The command contains the drop-down's own id, so it is composed after registerEditControl has
// succeeded. Until then the control belongs to this method, which deletes it on failure.
GuiControl* GuiInspectorTypeEnum::createEditor() {
    GuiPopUpMenuCtrl* popUp = newPopUp(readValue());
    if (!registerEditControl(popUp)) {
        delete popUp;
        return nullptr;
    }
    SimObject* target = getTarget();
    char command[512];
    // With target 1200, field "mode", drop-down 1310 and inspector 1100 this gives "1200.mode =
    // 1310.getText();1100.inspect(1200);". The assignment bypasses applyValue, and the second
    // statement makes the inspector inspect the target again.
    formatBuffer(command, sizeof(command), "%d.%s = %d.getText();%d.inspect(%d);",
                 guiInspectorTypesIdOf(target), mField ? mField->fieldName : "",
                 guiInspectorTypesIdOf(popUp), guiInspectorTypesIdOf(getInspector()),
                 guiInspectorTypesIdOf(target));
    guiInspectorTypesSetField(popUp, "Command", command);
    const EnumTable* table = mField ? mField->enumTable : nullptr;
    // A missing field or table leaves the list empty; the drop-down still shows the current value
    // as its text.
    for (S32 i = 0; table && i < table->count; ++i) {
        popUp->addEntry(table->table[i].label, table->table[i].index, 0);
    }
    return popUp;
}

void GuiInspectorTypeEnum::showValue(const char* text) {
    // The cast gives null both before an editor exists and for a control of another class, so the
    // call then does nothing. The profile row inherits this method and has a drop-down too.
    if (auto* popUp = dynamic_cast<GuiPopUpMenuCtrl*>(getEditControl())) {
        popUp->setText(text);
    }
}

void GuiInspectorTypeEnum::applyValue(const char* text) {
    SimObject* target = getTarget();
    if (!target || !mField) {
        return;
    }
    target->setFieldByName(mField->fieldName, nullptr, text);
    // The control is given the text that was passed in; the field is not read back, so a value the
    // field converts still appears as entered.
    showValue(text);
}

const char* GuiInspectorTypeEnum::readValue() {
    SimObject* target = getTarget();
    if (!target || !mField) {
        return "";
    }
    return target->getFieldByName(mField->fieldName, nullptr);
}

// ---- Check box ----

void GuiInspectorTypeCheckBox::registerFields() {
    Parent::registerFields();
    nameRowClass(TypeBool, "GuiInspectorTypeCheckBox");
}

GuiControl* GuiInspectorTypeCheckBox::createEditor() {
    auto* box = newInspectorControl<GuiCheckBoxCtrl>();
    guiInspectorTypesSetField(box, "profile", "InspectorTypeCheckboxProfile");
    box->setText("");
    box->setIndent(4);
    // The box takes the field's state before its command is set, so this first setValue has no
    // command to run.
    box->setValue(readValue());
    if (!registerEditControl(box)) {
        delete box;
        return nullptr;
    }
    char command[96];
    // Row 1305 with box 1306 gives "1305.apply(1306.getValue());". The write goes through the row,
    // unlike the enumeration's direct assignment.
    formatBuffer(command, sizeof(command), "%d.apply(%d.getValue());", S32(getId()),
                 guiInspectorTypesIdOf(box));
    guiInspectorTypesSetField(box, "Command", command);
    return box;
}

// The box follows the field when the inspector refreshes its rows.
void GuiInspectorTypeCheckBox::showValue(const char* text) {
    if (auto* box = dynamic_cast<GuiCheckBoxCtrl*>(getEditControl())) {
        box->setValue(text);
    }
}

// ---- Profiles ----

void GuiInspectorTypeGuiProfile::registerFields() {
    Parent::registerFields();
    nameRowClass(TypeGuiProfile, "GuiInspectorTypeGuiProfile");
}

GuiControl* GuiInspectorTypeGuiProfile::createEditor() {
    GuiPopUpMenuCtrl* popUp = newPopUp(readValue());
    if (!registerEditControl(popUp)) {
        delete popUp;
        return nullptr;
    }
    char command[96];
    formatBuffer(command, sizeof(command), "%d.apply(%d.getText());", S32(getId()),
                 guiInspectorTypesIdOf(popUp));
    guiInspectorTypesSetField(popUp, "Command", command);
    Vector<std::string> names;
    SimGroup* profiles = Sim::guiDataGroup();
    for (U32 i = 0; profiles && i < profiles->size(); ++i) {
        auto* profile = dynamic_cast<GuiControlProfile*>(profiles->at(i));
        // Profiles without a name are left out, because the name is the text that the command
        // hands to apply.
        if (profile && profile->getObjectName() && profile->getObjectName()[0]) {
            names.pushBack(std::string(profile->getObjectName()));
        }
    }
    // Descending order without regard to case, so "Beta" comes before "alpha". Equal names compare
    // false both ways, as std::sort requires of its comparison.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return stringCompareNoCase(a.c_str(), b.c_str()) > 0;
    });
    for (const std::string& name : names) {
        // The entries can all share id 0 because the command reads the chosen text, not the id.
        popUp->addEntry(name.c_str(), 0, 0);
    }
    return popUp;
}

// ---- Text box and button rows ----

std::string GuiInspectorButtonRow::escapedValue() {
    const char* value = readValue();
    // Room for four characters per input character plus the terminator: a value of 3 characters
    // gets 13 bytes. The resize below cuts the unused tail at the first NUL.
    std::string escaped(stringLength(value) * 4 + 1, '\0');
    expandEscape(&escaped[0], value, S32(escaped.size()));
    escaped.resize(stringLength(escaped.c_str()));
    return escaped;
}

// Returns the text box, or null when it cannot be registered. A button that cannot be added does
// not fail the row: the text box is returned without it.
GuiControl* GuiInspectorButtonRow::createEditorWithButton(const char* buttonCommand) {
    auto* edit = newInspectorControl<GuiTextEditCtrl>();
    guiInspectorTypesSetField(edit, "profile", "GuiInspectorTextEditProfile");
    if (!registerEditControl(edit)) {
        delete edit;
        return nullptr;
    }
    char command[96];
    formatBuffer(command, sizeof(command), "%d.apply(%d.getText());", S32(getId()),
                 guiInspectorTypesIdOf(edit));
    // Both hooks run the same command, so either one applies the text to the field.
    guiInspectorTypesSetField(edit, "AltCommand", command);
    guiInspectorTypesSetField(edit, "Validate", command);

    auto* button = newInspectorControl<GuiButtonCtrl>();
    mButton = button;
    guiInspectorTypesSetField(button, "Command", buttonCommand);
    guiInspectorTypesSetField(button, "text", "...");
    guiInspectorTypesSetField(button, "Profile", "GuiInspectorTypeFileNameProfile");
    if (!button->addToSim()) {
        delete button;
        return edit;
    }
    addObject(button);
    // For a row at x 0 and 300 wide the button runs from 274 to 294, leaving 6 units at the right
    // end.
    button->resize(Point2I(mBounds.point.x + mBounds.extent.x - 26, mBounds.point.y + 2),
                   Point2I(20, mBounds.extent.y - 4));
    return edit;
}

void GuiInspectorButtonRow::resize(const Point2I& position, const Point2I& extent) {
    // The base call comes first because the divider and mBounds are read afterwards to place the
    // children. With a divider at 120 in a row 300 wide, the text box starts at 119 and is 157
    // wide.
    GuiInspectorField::resize(position, extent);
    const S32 divider = getDivider();
    if (GuiControl* edit = getEditControl()) {
        edit->resize(Point2I(divider - 1, 0),
                     Point2I(mBounds.extent.x - divider - 23, mBounds.extent.y));
    }
    if (GuiButtonCtrl* button = mButton.getObject()) {
        button->resize(Point2I(mBounds.point.x + mBounds.extent.x - 26, 2),
                       Point2I(20, mBounds.extent.y - 4));
    }
}

void GuiInspectorButtonRow::onRemove() {
    mButton = nullptr;
    GuiInspectorField::onRemove();
}

void GuiInspectorTypeFileName::registerFields() {
    Parent::registerFields();
    nameRowClass(TypeFilename, "GuiInspectorTypeFileName");
}

GuiControl* GuiInspectorTypeFileName::createEditor() {
    // Row 1305 gives getLoadFilename("*.*", "1305.apply", "value"). The value is escaped because
    // it sits inside a quoted script string, and it is the one read when the editor was built.
    const std::string command = "getLoadFilename(\"*.*\", \"" + std::to_string(getId()) +
                                ".apply\", \"" + escapedValue() + "\");";
    return createEditorWithButton(command.c_str());
}

// ---- Colours ----

GuiControl* GuiInspectorTypeColor::createEditor() {
    // The picker takes the value first and the callback second, the reverse of the file row. The
    // function name comes from the derived class's constructor, so one createEditor serves both
    // colour types.
    const std::string command = std::string(mPickerFunction ? mPickerFunction : "") + "(\"" +
                                escapedValue() + "\", \"" + std::to_string(getId()) + ".apply\");";
    return createEditorWithButton(command.c_str());
}

GuiInspectorTypeColorI::GuiInspectorTypeColorI() {
    mPickerFunction = internString("getColorI", true);
}

void GuiInspectorTypeColorI::registerFields() {
    Parent::registerFields();
    nameRowClass(TypeColorI, "GuiInspectorTypeColorI");
}

GuiInspectorTypeColorF::GuiInspectorTypeColorF() {
    mPickerFunction = internString("getColorF", true);
}

void GuiInspectorTypeColorF::registerFields() {
    Parent::registerFields();
    nameRowClass(TypeColorF, "GuiInspectorTypeColorF");
}
