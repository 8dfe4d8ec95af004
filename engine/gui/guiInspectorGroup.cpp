// GuiInspectorGroup: its inner stack, choosing which fields it shows, the row class a
// console type names, the collapse animation and the header drawing.
#include "gui/guiInspectorGroup.h"

#include "console/consoleBaseType.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "gui/guiBorders.h"
#include "gui/guiInspector.h"
#include "gui/guiInspectorDatablockField.h"
#include "gui/guiInspectorField.h"
#include "gui/guiStackControl.h"
#include "platform/platformString.h"

#include <cstdlib>

// Builds inspector rows from the target class's field list and shows or hides them by animating
// the group's height. onAdd creates the inner stack and then calls buildRows, which walks the
// fields and passes the matching ones to showField; that refreshes an existing row or creates one
// and hands it to addRow. A header click starts animateTo, and processTick then moves the height
// until it reaches the target. mExpanded changes only when an animation ends, so code that runs
// during one also looks at mAnimating and mCollapsing.
IMPLEMENT_CONOBJECT(GuiInspectorGroup);

GuiInspectorGroup::GuiInspectorGroup() : mCaption(internString("", false)) {
    mBounds.extent.set(200, 20);
}

GuiInspectorGroup::GuiInspectorGroup(const char* caption, GuiInspector* inspector,
                                     SimObject* target)
    : GuiInspectorGroup() {
    mCaption = internString(caption, false);
    mInspector = inspector;
    mTarget = target;
}

void GuiInspectorGroup::registerFields() {
    Parent::registerFields();
    declareScalarField("Caption", TypeString, Offset(mCaption, GuiInspectorGroup));
}

bool GuiInspectorGroup::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    auto* stack = newInspectorControl<GuiStackControl>();
    if (!stack->addToSim()) {
        delete stack;
        return false;
    }
    mStack = stack;
    addObject(stack);
    stack->setFieldByName(internString("padding"), nullptr, "1.0");
    // The stack must exist and have its width before buildRows, because addRow puts the new rows
    // into it.
    placeInnerStack(true);
    buildRows();
    return true;
}

void GuiInspectorGroup::placeInnerStack(bool withPosition) {
    GuiStackControl* stack = mStack.getObject();
    if (!stack) {
        return;
    }
    const Point2I position =
        withPosition ? Point2I(MarginWidth + 1, HeaderHeight + 1) : stack->getPosition();
    // A group 300 wide puts the stack at (19, 19) with a width of 281, clear of the margin and the
    // header.
    stack->resize(position,
                  Point2I(mBounds.extent.x - MarginWidth - 1, mBounds.extent.y - HeaderHeight - 1));
}

void GuiInspectorGroup::resize(const Point2I& position, const Point2I& extent) {
    Parent::resize(position, extent);
    // The stack is left alone while collapsed or animating, because its height is what
    // expandedHeight measures. Fitting it to a collapsed group would ask for a height of 18 - 18 -
    // 1 = -1.
    if (mExpanded && !mAnimating) {
        placeInnerStack(false);
    }
}

// ---- Rows ----

GuiInspectorField* GuiInspectorGroup::findRow(const char* name) {
    for (SimObjectPtr<GuiInspectorField>& row : mRows) {
        // A listed reference can be null, so it is tested before use. The match is on fieldName,
        // which includes the array index.
        if (row && stringCompareNoCase(row->fieldName(), name) == 0) {
            return row.getObject();
        }
    }
    return nullptr;
}

// Datablock types are tested first and so never reach the row class lookup. The caller owns the
// returned row and must attach its target and group and bind its field before addRow.
GuiInspectorField* GuiInspectorGroup::createFieldFor(S32 typeId) {
    ConsoleBaseType* type = ConsoleBaseType::byTypeId(typeId);
    if (!type) {
        return nullptr;
    }
    if (type->isDatablockType()) {
        return new GuiInspectorDatablockField(type->getTypeClassName());
    }
    const char* rowClass = type->inspectorFieldType();
    if (!rowClass || !rowClass[0]) {
        return nullptr;
    }
    ConsoleObject* made = AbstractClassRep::createByName(rowClass);
    if (auto* row = dynamic_cast<GuiInspectorField*>(made)) {
        return row;
    }
    // The named class exists but is not a row, so the object just made is discarded and the caller
    // falls back to the text row.
    delete made;
    return nullptr;
}

// Takes over the row in either case: after a false result it has been deleted and must not be
// touched. Registering comes first, so only a row whose onAdd succeeded is listed and stacked.
bool GuiInspectorGroup::addRow(GuiInspectorField* row) {
    if (!row->addToSim()) {
        delete row;
        return false;
    }
    mRows.pushBack(row);
    if (GuiStackControl* stack = mStack.getObject()) {
        stack->addObject(row);
    }
    return true;
}

void GuiInspectorGroup::clearRows() {
    for (SimObjectPtr<GuiInspectorField>& row : mRows) {
        if (row) {
            row->deleteSelf();
        }
    }
    mRows.clear();
}

// Element 2 of "skin" is looked up as "skin2", and element -1 leaves the bare name. A false result
// means either that an existing row was refreshed or that the new one failed to register.
bool GuiInspectorGroup::showField(const AbstractClassRep::Field& field, S32 element) {
    char index[16] = "";
    if (element >= 0) {
        formatBuffer(index, sizeof(index), "%d", element);
    }
    const std::string rowName = std::string(field.fieldName) + index;
    if (GuiInspectorField* row = findRow(rowName.c_str())) {
        row->showValue(row->readValue());
        return false;
    }
    SimObject* target = mTarget.getObject();
    const char* indexText = element >= 0 ? index : nullptr;
    GuiInspectorField* row = createFieldFor(field.type);
    if (row) {
        // The target has to be attached before addRow registers the row, because the row's onAdd
        // fails without one.
        row->attachTarget(target);
        row->attachGroup(this);
        row->bindField(&field, indexText);
    } else {
        row = new GuiInspectorField(this, target, &field);
        // The constructor has already bound the field without an index, so only an array element
        // needs binding again.
        if (indexText) {
            row->bindField(&field, indexText);
        }
    }
    return addRow(row);
}

// The "General" group shows the fields outside every group, any other the fields between
// its own group markers.
bool GuiInspectorGroup::buildRows() {
    SimObject* target = mTarget.getObject();
    if (!target) {
        return false;
    }
    const bool general = stringCompareNoCase(mCaption, "General") == 0;
    bool inside = false;
    bool created = false;
    for (const AbstractClassRep::Field& field : target->getClassRep()->fieldList()) {
        const bool ours =
            general || (field.groupName && stringCompareNoCase(field.groupName, mCaption) == 0);
        // Markers of other groups leave the flag as it is. For "General" every marker counts as
        // ours, so inside is true within any group at all.
        if (field.type == AbstractClassRep::StartGroupFieldType) {
            inside = ours ? true : inside;
            continue;
        }
        if (field.type == AbstractClassRep::EndGroupFieldType) {
            inside = ours ? false : inside;
            continue;
        }
        // One comparison serves both cases: "General" skips a field when inside is true, and a
        // named group skips it when inside is false.
        if (field.type == AbstractClassRep::DeprecatedFieldType || general == inside) {
            continue;
        }
        if (field.elementCount < 2) {
            created |= showField(field, -1);
            continue;
        }
        for (S32 element = 0; element < field.elementCount; ++element) {
            created |= showField(field, element);
        }
    }
    // Existing rows were only refreshed, so the layout is unchanged and the height needs no
    // fitting.
    if (!created && !mRows.empty()) {
        return true;
    }
    fitExpandedHeight();
    // fitExpandedHeight acts only on an expanded group, so this brings an empty group to header
    // height in the other state too.
    if (mRows.empty() && mBounds.extent.y != HeaderHeight) {
        resize(mBounds.point, Point2I(mBounds.extent.x, HeaderHeight));
    }
    markDirty();
    return true;
}

void GuiInspectorGroup::fitExpandedHeight() {
    const S32 height = expandedHeight();
    if (mExpanded && mBounds.extent.y != height) {
        resize(mBounds.point, Point2I(mBounds.extent.x, height));
    }
}

// A stack 100 high gives 100 + 18 + 1 = 119, the inverse of the height placeInnerStack hands the
// stack.
S32 GuiInspectorGroup::expandedHeight() {
    GuiStackControl* stack = mStack.getObject();
    if (!stack || stack->empty()) {
        return HeaderHeight;
    }
    return stack->getExtent().y + HeaderHeight + 1;
}

// ---- Collapsing and expanding ----

void GuiInspectorGroup::onMouseDown(const GuiEvent& event) {
    const Point2I local = toLocalPoint(event.mousePoint);
    const bool onHeader = local.x >= MarginWidth && local.x <= MarginWidth + mBounds.extent.x - 4 &&
                          local.y >= 0 && local.y < HeaderHeight;
    // Clicks in the margin or below the header do nothing here, and a running animation can't be
    // reversed halfway.
    if (!onHeader || mAnimating) {
        return;
    }
    animateTo(mExpanded ? HeaderHeight : expandedHeight());
}

void GuiInspectorGroup::animateTo(S32 height) {
    if (mAnimating || height == mBounds.extent.y) {
        return;
    }
    mCollapsing = height < mBounds.extent.y;
    mAnimateTarget = height;
    // The step is half the distance, so 118 to 18 goes 118, 68, 18 and a third tick sees the
    // target reached and ends the animation.
    mAnimateStep = std::abs(mBounds.extent.y - height) / 2;
    mAnimating = true;
    setProcessTicks(true);
}

void GuiInspectorGroup::processTick() {
    if (!mAnimating) {
        return;
    }
    // A distance of 1 halves to 0, which would never move the height, so the step is at least 1.
    mAnimateStep = mAnimateStep < 1 ? 1 : mAnimateStep;
    // The height is written directly instead of through resize, so the inner stack keeps its size
    // during the animation.
    S32& height = mBounds.extent.y;
    if (mCollapsing) {
        // A step that would pass the target lands on it instead, and the animation then ends in
        // this same tick.
        if (height < mAnimateTarget || height - mAnimateStep < mAnimateTarget) {
            height = mAnimateTarget;
        }
        if (height == mAnimateTarget) {
            mAnimating = false;
            mExpanded = false;
        } else {
            height -= mAnimateStep;
        }
    } else {
        if (mAnimateTarget < height || mAnimateTarget < height + mAnimateStep) {
            height = mAnimateTarget;
        }
        if (height == mAnimateTarget) {
            mAnimating = false;
            mExpanded = true;
        } else {
            height += mAnimateStep;
        }
    }
    if (!mAnimating) {
        setProcessTicks(false);
    }
    markDirty();
    if (GuiInspector* inspector = mInspector.getObject()) {
        inspector->groupResized();
    }
}

// ---- Drawing ----

void GuiInspectorGroup::renderGroup(const Point2I& offset, const RectI& updateRect) {
    GuiControlProfile* profile = getProfile();
    GFont* font = profile ? profile->getFont() : nullptr;
    if (!font) {
        return;
    }
    drawProfileOutlinedFill(RectI(offset, mBounds.extent), *profile);
    // mExpanded is still false while the group opens, so the second test draws the body during
    // that animation.
    if (mExpanded || (mAnimating && !mCollapsing)) {
        Draw2D::solidRect(RectI(offset.x + MarginWidth, offset.y + HeaderHeight,
                                mBounds.extent.x - MarginWidth - 1,
                                mBounds.extent.y - HeaderHeight - 1),
                          ColorI(255, 255, 255, 255));
    }
    const S32 t = inspectorCentredOffset(HeaderHeight, S32(font->fontHeight));
    Draw2D::setTint(profile->fontColors[GuiControlProfile::BaseColor].toColorF());
    Draw2D::text(font, Point2I(offset.x + MarginWidth, offset.y + t), mCaption, profile->fontColors,
                 GuiControlProfile::FontColorCount - 1);
    // With a font 14 high, t is 2, so the box starts 3 pixels in and is 18 - 4 - 2 = 12 on each
    // side.
    const RectI box(offset.x + t + 1, offset.y + t + 1, MarginWidth - 2 * t - 2,
                    HeaderHeight - 2 * t - 2);
    // The same two colours swap places to tell an open group from a closed one.
    if (mExpanded) {
        drawOutlinedFill(box, profile->borderColorNA, profile->fillColorNA);
    } else {
        drawOutlinedFill(box, profile->fillColorNA, profile->borderColorNA);
    }
    renderChildren(offset, updateRect);
}

void GuiInspectorGroup::render(const Point2I& offset, const RectI& updateRect) {
    renderGroup(offset, updateRect);
}
