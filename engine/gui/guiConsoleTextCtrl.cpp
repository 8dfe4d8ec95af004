// GuiConsoleTextCtrl's expression, its per-frame evaluation and sizing, and its drawing.
#include "gui/guiConsoleTextCtrl.h"

#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/stringTable.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "platform/glEntryTable.h"

// Each frame the control runs its expression as script, keeps the text that comes back and, where
// the profile asks for it, resizes itself to fit; drawing then works from the kept text. Measuring
// and drawing both need the font handle, which is taken on waking or when a value is set and given
// back on sleeping and destruction. Without a font the result is still refreshed, but nothing is
// measured or written.
IMPLEMENT_CONOBJECT(GuiConsoleTextCtrl);

GuiConsoleTextCtrl::GuiConsoleTextCtrl() = default;

GuiConsoleTextCtrl::~GuiConsoleTextCtrl() {
    mFont.release();
}

void GuiConsoleTextCtrl::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Misc");
    declareScalarField("expression", TypeCaseString,
                       Offset(mConsoleExpression, GuiConsoleTextCtrl));
    endFieldGroup("Misc");
}

void GuiConsoleTextCtrl::holdProfileFont() {
    GuiControlProfile* profile = getProfile();
    ResourceObject* entry = profile ? profile->getFontEntry() : nullptr;
    mFont.assign(entry ? ResManager::get()->lockAndLoad(entry, false, false) : nullptr);
}

bool GuiConsoleTextCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    // Must follow the base class's onWake(), which supplies a default profile when none was set.
    holdProfileFont();
    return true;
}

void GuiConsoleTextCtrl::onSleep() {
    Parent::onSleep();
    mFont.release();
}

void GuiConsoleTextCtrl::setValue(const char* value) {
    mConsoleExpression = value ? internString(value, true) : nullptr;
    // A sleeping control holds no count on its profile, so one is taken just for the time of the
    // font lookup.
    if (GuiControlProfile* profile = getProfile()) {
        profile->incRefCount();
        holdProfileFont();
        profile->decRefCount();
    }
    markDirty();
}

void GuiConsoleTextCtrl::frameUpdate() {
    // Returning before mHasResult is set means a control that never had an expression draws its
    // box and children but no text.
    if (!mConsoleExpression || !*mConsoleExpression) {
        return;
    }
    // The value is read back from the global: an assignment statement yields no value.
    Con::evaluateFormatted("$temp = %s;", mConsoleExpression);
    const char* result = Con::getVariableValue("$temp");
    // A std::string can't be assigned from null, so a missing value is kept as empty text.
    mResult = result ? result : "";
    mHasResult = true;
    GuiControlProfile* profile = getProfile();
    GFont* font = GFont::fromEntry(mFont.getEntry());
    if (!profile || !font) {
        return;
    }
    Point2I extent = mBounds.extent;
    if (profile->autoSizeWidth) {
        // The 4 extra pixels match the inset of 2 that render() keeps at each side: a text 50 wide
        // gives a control 54 wide.
        extent.x = S32(font->widthOf(mResult.c_str())) + 4;
        if (profile->autoSizeHeight) {
            extent.y = S32(font->fontHeight) + 4;
        }
    } else if (profile->autoSizeHeight) {
        extent.y = S32(font->fontHeight) + 4;
    } else {
        return;
    }
    resize(mBounds.point, extent);
}

void GuiConsoleTextCtrl::render(const Point2I& offset, const RectI& updateRect) {
    const Point2I& extent = mBounds.extent;
    Draw2D::solidRect(RectI(offset, extent), ColorI(255, 255, 255, 255));
    Draw2D::rect(offset, Point2I(offset.x + extent.x - 1, offset.y + extent.y - 1),
                 ColorI(0, 0, 0, 0));
    GuiControlProfile* profile = getProfile();
    GFont* font = GFont::fromEntry(mFont.getEntry());
    if (mHasResult && profile && font) {
        const S32 width = S32(font->widthOf(mResult.c_str()));
        // In a box 100 wide, a text 40 wide starts at 2 by default, at 58 when right-justified and
        // at 30 when centred. A text wider than the box can start at a negative x in the last two
        // cases.
        S32 x = 2;
        if (profile->justify == GuiControlProfile::RightJustify) {
            x = extent.x - width - 2;
        } else if (profile->justify == GuiControlProfile::CenterJustify) {
            x = (extent.x - width) / 2;
        }
        Draw2D::setTint(profile->fontColors[GuiControlProfile::BaseColor].toColorF());
        Draw2D::text(font, Point2I(offset.x + x, offset.y), mResult.c_str(), profile->fontColors,
                     GuiControlProfile::FontColorCount - 1, false);
    }
    renderChildren(offset, updateRect);
}
