// The inspector's dynamic-field group and rows: listing, adding, applying, renaming and
// the delete button.
#include "gui/guiInspectorDynamic.h"

#include "console/consoleCall.h"
#include "console/scriptEscapes.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "gui/guiBitmapButtonCtrl.h"
#include "gui/guiInspector.h"
#include "gui/guiStackControl.h"
#include "gui/guiTextEditCtrl.h"
#include "platform/platformString.h"

// Lists the fields that script has put on an object beyond its declared ones and lets the user
// add, rename, change and delete them. The group collects the names from the target's field
// dictionary and makes one row per name. A row keeps only the name and looks its entry up again
// for every use. Many edits run as script commands whose text holds object ids, so a control must
// be registered before its own id can be written into one.
IMPLEMENT_CONOBJECT(GuiInspectorDynamicGroup);
IMPLEMENT_CONOBJECT(GuiInspectorDynamicField);

namespace {

const char* const NewFieldName = "NewDynamicField";

void guiInspectorDynamicSetField(SimObject* object, const char* name, const char* value) {
    object->setFieldByName(internString(name), nullptr, value);
}

} // namespace

// ---- The group ----

S32 GuiInspectorDynamicGroup::expandedHeight() {
    GuiStackControl* stack = getInnerStack();
    if (!stack || stack->empty()) {
        // An empty group still gets 60 pixels under its header, which leaves space for the "Add
        // Field" label in the margin, the way to add the first field.
        return HeaderHeight + 60;
    }
    return Parent::expandedHeight();
}

bool GuiInspectorDynamicGroup::buildRows() {
    SimObject* target = getTarget();
    if (!target) {
        return false;
    }
    clearRows();
    // The names are collected first and the rows made afterwards, so no row is created while the
    // dictionary is being walked.
    Vector<StringTableEntry> names;
    if (SimFieldDictionary* fields = target->getFieldDictionary()) {
        fields->forEachEntry([&names](const SimFieldDictionary::Entry* entry) {
            if (entry->name && entry->name[0]) {
                names.pushBack(entry->name);
            }
        });
    }
    for (StringTableEntry name : names) {
        addRow(new GuiInspectorDynamicField(this, target, name));
    }
    fitExpandedHeight();
    markDirty();
    return true;
}

// Gives null when there is no target, no dictionary or no entry of that name; callers use it to
// check that a field really came into being.
const SimFieldDictionary::Entry* GuiInspectorDynamicGroup::findDynamicEntry(const char* name) {
    SimObject* target = getTarget();
    SimFieldDictionary* fields = target ? target->getFieldDictionary() : nullptr;
    return fields ? fields->getEntry(internString(name, false)) : nullptr;
}

GuiInspectorDynamicField* GuiInspectorDynamicGroup::findDynamicRow(const char* name) {
    for (SimObjectPtr<GuiInspectorField>& row : mRows) {
        auto* dynamic = dynamic_cast<GuiInspectorDynamicField*>(row.getObject());
        if (dynamic && stringCompareNoCase(dynamic->fieldName(), name) == 0) {
            return dynamic;
        }
    }
    return nullptr;
}

// Creates the field by running a script assignment, then looks for it in the dictionary before
// adding a row. While a row still carries the default name, a second press adds no further row.
void GuiInspectorDynamicGroup::addDynamicField() {
    SimObject* target = getTarget();
    if (!target || !getInnerStack()) {
        Con::logWarning("GuiInspectorDynamicGroup::addDynamicField - no target SimObject to add "
                        "a dynamic field to.");
        return;
    }
    Con::evaluateFormatted("%d.%s = \"Default Value\";", S32(target->getId()), NewFieldName);
    const SimFieldDictionary::Entry* entry = findDynamicEntry(NewFieldName);
    if (!entry) {
        Con::logWarning(
            "GuiInspectorDynamicGroup::addDynamicField - Unable to locate new dynamic field");
        return;
    }
    if (findDynamicRow(NewFieldName)) {
        Con::logWarning("GuiInspectorDynamicGroup::addDynamicField - Dynamic Field already "
                        "exists with name (%s)",
                        NewFieldName);
        return;
    }
    // The row gets the name held by the dictionary entry. The group then grows by animation to its
    // new height.
    if (addRow(new GuiInspectorDynamicField(this, target, entry->name))) {
        animateTo(expandedHeight());
    }
}

// Used by both onMouseDown and render, so the area that takes clicks and the label move together
// when the font changes. Without a font it is 0.
S32 GuiInspectorDynamicGroup::marginTextOffset() const {
    GuiControlProfile* profile = getProfile();
    GFont* font = profile ? profile->getFont() : nullptr;
    return font ? inspectorCentredOffset(MarginWidth, S32(font->fontHeight)) : 0;
}

void GuiInspectorDynamicGroup::onMouseDown(const GuiEvent& event) {
    Parent::onMouseDown(event);
    const Point2I local = toLocalPoint(event.mousePoint);
    const S32 t = marginTextOffset();
    // Only the margin strip below the header counts, from the same 4 pixels under it at which
    // render starts the label.
    if (local.x >= t && local.x <= t + MarginWidth && local.y >= HeaderHeight + 4) {
        addDynamicField();
    }
}

void GuiInspectorDynamicGroup::render(const Point2I& offset, const RectI& updateRect) {
    renderGroup(offset, updateRect);
    GuiControlProfile* profile = getProfile();
    GFont* font = profile ? profile->getFont() : nullptr;
    if (!font || !mExpanded) {
        return;
    }
    // The label is clipped to the update rectangle, and the earlier view area is put back so that
    // later drawing is not cut off.
    const RectI previous = Draw2D::viewArea();
    Draw2D::setViewArea(updateRect);
    Draw2D::setTint(profile->fontColors[GuiControlProfile::BaseColor].toColorF());
    // The text is turned by 90 degrees, so its line height lies across the margin; the start is
    // moved right by one font height to allow for that.
    const Point2I at(offset.x + S32(font->fontHeight) + marginTextOffset(),
                     offset.y + HeaderHeight + 4);
    Draw2D::text(font, at, "Add Field", profile->fontColors, GuiControlProfile::FontColorCount - 1,
                 false, -90.0f);
    Draw2D::setViewArea(previous);
}

// ---- The rows ----

GuiInspectorDynamicField::GuiInspectorDynamicField(GuiInspectorGroup* group, SimObject* target,
                                                   StringTableEntry name)
    : mEntryName(name) {
    // Target and group must be attached before the row is registered, because onAdd builds the
    // row's controls from them.
    attachGroup(group);
    attachTarget(target);
    mCaption = name;
}

// Looked up anew each time instead of keeping a pointer, since script can delete the field while
// the row is still shown. The result is then null.
const SimFieldDictionary::Entry* GuiInspectorDynamicField::entry() const {
    SimObject* target = getTarget();
    SimFieldDictionary* fields = target ? target->getFieldDictionary() : nullptr;
    return fields && mEntryName ? fields->getEntry(mEntryName) : nullptr;
}

const char* GuiInspectorDynamicField::fieldName() {
    return mEntryName ? mEntryName : "";
}

const char* GuiInspectorDynamicField::readValue() {
    const SimFieldDictionary::Entry* shown = entry();
    return shown ? shown->value : "";
}

// The steps run in this order and stop at the first failure, which makes the whole registration
// fail.
bool GuiInspectorDynamicField::onAdd() {
    return Parent::onAdd() && createRenameEditor() && createDeleteButton();
}

bool GuiInspectorDynamicField::createRenameEditor() {
    auto* rename = newInspectorControl<GuiTextEditCtrl>();
    guiInspectorDynamicSetField(rename, "profile", "GuiInspectorTextEditProfile");
    char name[512];
    // For target 12 and field "speed" the name is IE_GuiTextEditCtrl_12_speed_Rename.
    formatBuffer(name, sizeof(name), "IE_%s_%d_%s_Rename", rename->getClassRep()->className(),
                 S32(getTarget()->getId()), mEntryName);
    if (!rename->addToSimNamed(name)) {
        delete rename;
        return false;
    }
    rename->setText(mEntryName);
    char command[160];
    const S32 editId = S32(rename->getId());
    // With edit control 40 and row 41 this reads: if( 40.getText() !$= "" )
    // 41.renameField(40.getText()); so clearing the box does not start a rename.
    formatBuffer(command, sizeof(command),
                 "if( %d.getText() !$= \"\" ) %d.renameField(%d.getText());", editId, S32(getId()),
                 editId);
    guiInspectorDynamicSetField(rename, "AltCommand", command);
    // The same command sits in both fields, so one edit can ask for the rename twice; renameField
    // returns at once when the name already matches.
    guiInspectorDynamicSetField(rename, "Validate", command);
    mRenameEdit = rename;
    addObject(rename);
    // Fills the caption cell except for the 16 pixels kept for the delete button: a divider at 100
    // leaves 84.
    rename->resize(Point2I(mBounds.point.x + 16, 0), Point2I(getDivider() - 16, mBounds.extent.y));
    return true;
}

bool GuiInspectorDynamicField::createDeleteButton() {
    auto* button = newInspectorControl<GuiBitmapButtonCtrl>();
    guiInspectorDynamicSetField(button, "Bitmap", "common/ui/inspector_delete");
    guiInspectorDynamicSetField(button, "Text", "X");
    GuiInspector* inspector = getInspector();
    const S32 targetId = S32(getTarget()->getId());
    char command[512];
    // Assigning an empty string removes a dynamic field. For target 12, field "speed" and
    // inspector 56 the text is: 12.speed = "";56.inspect(12); where the second part rebuilds the
    // rows without it.
    formatBuffer(command, sizeof(command), "%d.%s = \"\";%d.inspect(%d);", targetId, mEntryName,
                 S32(inspector ? inspector->getId() : 0), targetId);
    guiInspectorDynamicSetField(button, "Command", command);
    if (!button->addToSim()) {
        delete button;
        return false;
    }
    addObject(button);
    // Two pixels stay free above and below, so a row 18 high gets a button 14 high.
    button->resize(Point2I(mBounds.point.x, 2), Point2I(16, mBounds.extent.y - 4));
    return true;
}

void GuiInspectorDynamicField::resize(const Point2I& position, const Point2I& extent) {
    // The parent goes first because the rename box is placed from the new mBounds. The box is
    // missing until onAdd has made it, hence the test.
    Parent::resize(position, extent);
    if (GuiControl* rename = mRenameEdit.getObject()) {
        rename->resize(Point2I(mBounds.point.x + 16, 0),
                       Point2I(getDivider() - 16, mBounds.extent.y));
    }
}

void GuiInspectorDynamicField::render(const Point2I& offset, const RectI& updateRect) {
    renderCells(offset, false);
    renderChildren(offset, updateRect);
}

// What gets stored is the edit control's own text; the argument is only passed on to showValue. If
// the field has gone from the dictionary, nothing is written.
void GuiInspectorDynamicField::applyValue(const char* text) {
    SimObject* target = getTarget();
    if (!target || !entry()) {
        return;
    }
    auto* edit = dynamic_cast<GuiTextCtrl*>(getEditControl());
    char value[GuiTextCtrl::MaxTextLength];
    stringCopyN(value, edit ? edit->getText() : "", sizeof(value) - 1);
    // Ends the buffer by hand in case a text as long as the buffer was cut without a terminator.
    value[sizeof(value) - 1] = '\0';
    // Works on the local copy, so the escapes in the edit control stay as typed while the stored
    // value gets the real characters.
    collapseEscapeInPlace(value);
    target->getFieldDictionary()->setValue(mEntryName, value);
    showValue(text);
}

// Renames by making a new field with the old value and then removing the old one. The old field
// goes only after the new one has been found, so a failure on the way does not lose the value.
void GuiInspectorDynamicField::renameField(const char* name) {
    SimObject* target = getTarget();
    GuiControl* edit = getEditControl();
    if (!target || !entry() || !getParentGroup() || !edit) {
        Con::logWarning("GuiInspectorDynamicField::renameField - No target object or dynamic "
                        "field data found!");
        return;
    }
    // Letter case is ignored, so going from "speed" to "Speed" changes nothing.
    if (stringCompareNoCase(name, mEntryName) == 0) {
        return;
    }
    auto* group = dynamic_cast<GuiInspectorDynamicGroup*>(getParentGroup());
    if (!group) {
        Con::logWarning("GuiInspectorDynamicField::renameField - Unable to locate "
                        "GuiInspectorDynamicGroup parent!");
        return;
    }
    // A declared field of that name would take the value in place of a new dynamic field.
    const StringTableEntry newName = internString(name, false);
    if (!name[0] || target->getClassRep()->findFieldRecord(newName)) {
        Con::logWarning("GuiInspectorDynamicField::renameField - Unable to find new field!");
        return;
    }
    // Copied into a string of its own, because setting fields changes the dictionary that holds
    // the original text.
    const std::string value = entry()->value;
    target->setFieldByName(newName, nullptr, value.c_str());
    const SimFieldDictionary::Entry* renamed = group->findDynamicEntry(newName);
    if (!renamed) {
        Con::logWarning("GuiInspectorDynamicField::renameField - Unable to find new field!");
        return;
    }
    // The empty value removes the old field; mEntryName must still hold the old name at this
    // point.
    target->setFieldByName(mEntryName, nullptr, "");
    mEntryName = renamed->name;
    mCaption = renamed->name;
    char command[512];
    // The value editor's command has the field name in its text, so it is written again for the
    // new one. With target 12, new name "pace" and editor 42 it reads: 12.pace = 42.getText();
    formatBuffer(command, sizeof(command), "%d.%s = %d.getText();", S32(target->getId()),
                 mEntryName, S32(edit->getId()));
    guiInspectorDynamicSetField(edit, "AltCommand", command);
    guiInspectorDynamicSetField(edit, "Validate", command);
}
