// GuiInspectorField: binding to a field, the text editor, applying values, the divider drag
// and drawing the two cells.
#include "gui/guiInspectorField.h"

#include "console/sim.h"
#include "core/stringTable.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "gui/guiBorders.h"
#include "gui/guiCanvas.h"
#include "gui/guiCursor.h"
#include "gui/guiInspector.h"
#include "gui/guiInspectorGroup.h"
#include "gui/guiTextEditCtrl.h"
#include "platform/platformString.h"

#include <algorithm>

// Runs an inspector row as a caption cell and an edit control that meet at a divider. A target has
// to be attached before the row registers, because onAdd fails without one and reads the first
// value from it. Edits come back through script: the text control's commands call apply on the
// row, which leads to applyValue and then the target. The divider's position lives in the
// inspector, reached through the group, so a drag writes it there and rows read it back through
// getDivider.
IMPLEMENT_CONOBJECT(GuiInspectorField);

// Integer division truncates toward zero, so a negative difference needs its own branch to round
// down: 20 and 15 give 2, while 15 and 18 give -((1 + 3) / 2) = -2 rather than -1.
S32 inspectorCentredOffset(S32 boxHeight, S32 fontHeight) {
    const S32 difference = boxHeight - fontHeight;
    return difference >= 0 ? difference / 2 : -((1 - difference) / 2);
}

GuiInspectorField::GuiInspectorField() {
    mBounds.extent.set(100, 20);
}

GuiInspectorField::GuiInspectorField(GuiInspectorGroup* group, SimObject* target,
                                     const AbstractClassRep::Field* field)
    : GuiInspectorField() {
    attachGroup(group);
    attachTarget(target);
    bindField(field, nullptr);
}

void GuiInspectorField::attachTarget(SimObject* object) {
    mTarget = object;
}

void GuiInspectorField::attachGroup(GuiInspectorGroup* group) {
    mParentGroup = group;
}

// A null field leaves the caption as it was. With an index the caption joins both, so field "skin"
// with index "2" reads "skin2"; the joined text is interned because mCaption holds only a pointer
// and the string is local.
void GuiInspectorField::bindField(const AbstractClassRep::Field* field, const char* arrayIndex) {
    mField = field;
    mArrayIndex = arrayIndex ? internString(arrayIndex, false) : nullptr;
    if (!field) {
        return;
    }
    if (!mArrayIndex) {
        mCaption = field->fieldName;
        return;
    }
    const std::string caption = std::string(field->fieldName) + mArrayIndex;
    mCaption = internString(caption.c_str(), false);
}

GuiInspectorGroup* GuiInspectorField::getParentGroup() const {
    return mParentGroup.getObject();
}

GuiInspector* GuiInspectorField::getInspector() const {
    GuiInspectorGroup* group = mParentGroup.getObject();
    return group ? group->getInspector() : nullptr;
}

S32 GuiInspectorField::getDivider() const {
    GuiInspector* inspector = getInspector();
    return inspector ? inspector->getDivider() : GuiInspector::DefaultDivider;
}

bool GuiInspectorField::onAdd() {
    if (!Parent::onAdd() || !mTarget) {
        return false;
    }
    GuiControl* edit = createEditor();
    if (!edit) {
        return false;
    }
    mEdit = edit;
    addObject(edit);
    // Any earlier resize found no editor and placed nothing, so the editor gets its first
    // placement here.
    placeEditControl();
    if (auto* profile =
            dynamic_cast<GuiControlProfile*>(Sim::lookupObject("GuiInspectorFieldProfile"))) {
        setProfile(profile);
    }
    showValue(readValue());
    return true;
}

void GuiInspectorField::resize(const Point2I& position, const Point2I& extent) {
    Parent::resize(position, extent);
    placeEditControl();
}

void GuiInspectorField::placeEditControl() {
    GuiControl* edit = mEdit.getObject();
    if (!edit) {
        return;
    }
    const S32 divider = getDivider();
    // On a row 300 wide with the divider at 100, the editor runs from 103 to 298, leaving 3 pixels
    // beside the divider and 2 at the right edge.
    edit->resize(Point2I(divider + 3, 0),
                 Point2I(mBounds.extent.x - divider - 5, mBounds.extent.y));
}

// On failure the control is left alive and still belongs to the caller, which must delete it.
// Without a target the id part of the name is 0.
bool GuiInspectorField::registerEditControl(GuiControl* control) {
    SimObject* target = mTarget.getObject();
    char name[256];
    formatBuffer(name, sizeof(name), "IE_%s_%d_Field", control->getClassRep()->className(),
                 S32(target ? target->getId() : 0));
    return control->addToSimNamed(name);
}

GuiControl* GuiInspectorField::createEditor() {
    auto* edit = newInspectorControl<GuiTextEditCtrl>();
    edit->setFieldByName(internString("profile"), nullptr, "GuiInspectorTextEditProfile");
    if (!registerEditControl(edit)) {
        delete edit;
        return nullptr;
    }
    char command[96];
    // Row 1501 with editor 1502 gets "1501.apply(1502.getText());", used for both commands below,
    // so either one ends in applyValue.
    formatBuffer(command, sizeof(command), "%d.apply(%d.getText());", S32(getId()),
                 S32(edit->getId()));
    edit->setFieldByName(internString("AltCommand"), nullptr, command);
    edit->setFieldByName(internString("Validate"), nullptr, command);
    return edit;
}

// Does nothing unless the editor is a text edit control, so a row with another kind of editor
// needs its own override.
void GuiInspectorField::showValue(const char* text) {
    if (auto* edit = dynamic_cast<GuiTextEditCtrl*>(mEdit.getObject())) {
        edit->setText(text);
    }
}

// The pointer refers to mFieldNameText, so it may go stale when this is called again on the same
// row.
const char* GuiInspectorField::fieldName() {
    if (!mField) {
        return "";
    }
    mFieldNameText = mField->fieldName;
    if (mArrayIndex) {
        mFieldNameText += mArrayIndex;
    }
    return mFieldNameText.c_str();
}

void GuiInspectorField::applyValue(const char* text) {
    SimObject* target = mTarget.getObject();
    if (!target || !mField) {
        return;
    }
    // Interned first, so the value no longer depends on the caller's buffer while the target's
    // callbacks and setter run.
    const StringTableEntry value = internString(text, true);
    target->inspectPreApply();
    target->setFieldByName(mField->fieldName, mArrayIndex, value);
    showValue(value);
    target->inspectPostApply();
}

const char* GuiInspectorField::readValue() {
    SimObject* target = mTarget.getObject();
    if (!target || !mField) {
        return "";
    }
    return target->getFieldByName(mField->fieldName, mArrayIndex);
}

// ---- The divider ----

bool GuiInspectorField::nearDivider(S32 localX) const {
    const S32 divider = getDivider();
    // Both bounds are exclusive: a divider at 100 is grabbed from 98 to 102.
    return localX > divider - 3 && localX < divider + 3;
}

void GuiInspectorField::queryCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) {
    // During a drag the test on position is skipped, so the resize cursor stays even when the
    // pointer runs ahead of the divider.
    if (!mDraggingDivider && !nearDivider(toLocalPoint(event.mousePoint).x)) {
        Parent::queryCursor(cursor, showCursor, event);
        return;
    }
    if (!mLeftRightCursor) {
        mLeftRightCursor = dynamic_cast<GuiCursor*>(Sim::lookupObject("LeftRightCursor"));
    }
    if (mLeftRightCursor) {
        cursor = mLeftRightCursor.getObject();
    }
}

void GuiInspectorField::onMouseDown(const GuiEvent& event) {
    if (!nearDivider(toLocalPoint(event.mousePoint).x)) {
        Parent::onMouseDown(event);
        return;
    }
    mDraggingDivider = true;
    // Capturing the mouse keeps drag and release events coming to this row after the pointer
    // leaves it; onMouseUp gives it back.
    captureMouse();
    becomeFirstResponder(false);
    markDirty();
}

void GuiInspectorField::onMouseDragged(const GuiEvent& event) {
    GuiInspector* inspector = getInspector();
    if (!mDraggingDivider || !inspector) {
        Parent::onMouseDragged(event);
        return;
    }
    const S32 x = toLocalPoint(event.mousePoint).x;
    // On a row 200 wide, x = 5 becomes 20 and x = 195 becomes 180. The right limit is applied
    // last, so it wins on rows narrower than 40.
    inspector->setDivider(std::min(std::max(x, DividerMargin), mBounds.extent.x - DividerMargin));
    inspector->markDirty();
    inspector->groupResized();
}

void GuiInspectorField::onMouseUp(const GuiEvent& event) {
    if (!mDraggingDivider) {
        Parent::onMouseUp(event);
        return;
    }
    mDraggingDivider = false;
    releaseMouse();
}

// ---- Drawing ----

void GuiInspectorField::renderCells(const Point2I& offset, bool withCaption) {
    GuiControlProfile* profile = getProfile();
    GFont* font = profile ? profile->getFont() : nullptr;
    if (!font) {
        return;
    }
    const S32 divider = getDivider();
    const RectI captionCell(offset, Point2I(divider, mBounds.extent.y));
    const RectI valueCell(offset.x + divider + 3, offset.y, mBounds.extent.x - divider - 5,
                          mBounds.extent.y);
    drawProfileOutlinedFill(captionCell, *profile);
    drawProfileOutlinedFill(valueCell, *profile);
    if (!withCaption || !mCaption) {
        return;
    }
    const RectI previous = Draw2D::viewArea();
    RectI clip = captionCell;
    // Intersecting with the current area keeps the caption inside its cell without drawing outside
    // what the caller allowed. When nothing is left, the return comes before the view area
    // changes, so there is nothing to restore.
    if (!clip.clipTo(previous)) {
        return;
    }
    Draw2D::setViewArea(clip);
    Draw2D::setTint(profile->fontColors[GuiControlProfile::BaseColor].toColorF());
    const S32 top = inspectorCentredOffset(mBounds.extent.y, S32(font->fontHeight));
    Draw2D::text(font, Point2I(captionCell.point.x + 6, captionCell.point.y + top), mCaption,
                 profile->fontColors, GuiControlProfile::FontColorCount - 1);
    Draw2D::setViewArea(previous);
}

void GuiInspectorField::render(const Point2I& offset, const RectI& updateRect) {
    renderCells(offset, true);
    // Children come after the cells, since the value cell's fill would otherwise cover the editor.
    renderChildren(offset, updateRect);
}
