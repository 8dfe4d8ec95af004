// GuiTextCtrl's fields, text, sizing, bound variable, drawing and script methods.
#include "gui/guiTextCtrl.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/stringTable.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "platform/platformString.h"

#include <algorithm>
#include <string>

// Keeps one line of text in a fixed buffer and shows it in the profile's font. New text arrives
// through setText, which fills the buffer, takes the font, resizes the control, writes the bound
// script variable and asks for a redraw. In the other direction onWake and frameUpdate read that
// variable and feed it back through the same path. The font is taken on wake or by setText and
// released on sleep; autoSize does nothing without it.
IMPLEMENT_CONOBJECT(GuiTextCtrl);

GuiTextCtrl::GuiTextCtrl() : mInitialText(internString("")), mTextID(internString("")) {
    mText[0] = '\0';
    mText[MaxTextLength] = '\0';
}

GuiTextCtrl::~GuiTextCtrl() {
    mFont.release();
}

bool GuiTextCtrl::setTextField(ConsoleObject* object, const char* data) {
    static_cast<GuiTextCtrl*>(object)->setText(data);
    return true;
}

const char* GuiTextCtrl::getTextField(ConsoleObject* object, const char*) {
    return static_cast<GuiTextCtrl*>(object)->mText;
}

void GuiTextCtrl::registerFields() {
    typedef GuiTextCtrl C;
    Parent::registerFields();
    declareAccessorField("text", TypeCaseString, Offset(mInitialText, C), setTextField,
                         getTextField);
    declareScalarField("textID", TypeString, Offset(mTextID, C));
    declareScalarField("maxLength", TypeS32, Offset(mMaxLength, C));
}

GFont* GuiTextCtrl::getFont() const {
    return GFont::fromEntry(mFont.getEntry());
}

// A null text keeps what the buffer holds. The last byte is set on each call, so even a text of
// 1,024 characters ends inside the array.
void GuiTextCtrl::copyIntoBuffer(const char* text) {
    if (text) {
        stringCopyN(mText, text, MaxTextLength);
    }
    mText[MaxTextLength] = '\0';
}

bool GuiTextCtrl::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    copyIntoBuffer(mInitialText);
    return true;
}

void GuiTextCtrl::inspectPostApply() {
    Parent::inspectPostApply();
    if (*mTextID) {
        setTextID(mTextID);
    } else {
        setText(mInitialText);
    }
}

void GuiTextCtrl::holdProfileFont() {
    GuiControlProfile* profile = getProfile();
    ResourceObject* entry = profile ? profile->getFontEntry() : nullptr;
    mFont.assign(entry ? ResManager::get()->lockAndLoad(entry, false, false) : nullptr);
}

void GuiTextCtrl::setText(const char* text) {
    GuiControlProfile* profile = getProfile();
    // Without a profile the text is dropped here; onAdd copies the initial text straight into the
    // buffer and so needs no profile.
    if (!profile) {
        return;
    }
    copyIntoBuffer(text);
    // Paired with the decRefCount at the end; a return added in between would leave the count
    // raised.
    profile->incRefCount();
    holdProfileFont();
    autoSize();
    setVariable(mText);
    markDirty();
    profile->decRefCount();
}

void GuiTextCtrl::setTextID(const char* name) {
    const S32 id = Con::getVariableInt(name, -1);
    if (id == -1) {
        return;
    }
    mTextID = internString(name);
    applyTextID(id);
}

void GuiTextCtrl::autoSize() {
    GuiControlProfile* profile = getProfile();
    GFont* font = getFont();
    if (!profile || !font) {
        return;
    }
    // With autoSizeHeight a font height of 14 gives a control 18 high. A dimension whose flag is
    // off keeps its present size.
    const S32 fontHeight = S32(font->fontHeight);
    Point2I extent = mBounds.extent;
    if (profile->autoSizeWidth) {
        extent.x = S32(font->widthOf(mText));
        if (profile->autoSizeHeight) {
            extent.y = fontHeight + 4;
        }
    } else if (profile->autoSizeHeight) {
        extent.y = fontHeight + 4;
    } else {
        return;
    }
    resize(mBounds.point, extent);
}

bool GuiTextCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    holdProfileFont();
    if (*mTextID) {
        setTextID(mTextID);
    }
    if (const char* value = getVariable()) {
        const S32 limit = std::max(mMaxLength, 0);
        // setText does not apply maxLength, so the cut is made here: with maxLength 5 the value
        // "abcdefg" becomes "abcde", and setText then writes the shortened text back to the
        // variable.
        if (S32(stringLength(value)) > limit) {
            const std::string cut(value, size_t(limit));
            setValue(cut.c_str());
        } else {
            setValue(value);
        }
    }
    autoSize();
    return true;
}

void GuiTextCtrl::onSleep() {
    Parent::onSleep();
    mFont.release();
}

void GuiTextCtrl::frameUpdate() {
    const char* value = getVariable();
    // Case is ignored, so "ABC" and "abc" count as equal, and an empty variable leaves the text as
    // it is.
    if (value && *value && stringCompareNoCase(value, mText) != 0) {
        setText(value);
    }
}

void GuiTextCtrl::render(const Point2I& offset, const RectI& updateRect) {
    if (GuiControlProfile* profile = getProfile()) {
        Draw2D::setTint(profile->fontColors[0].toColorF());
        renderJustifiedText(offset, mBounds.extent, mText);
    }
    renderChildren(offset, updateRect);
}

ConsoleMethod(GuiTextCtrl, setText, void, 3, 3, "(text)") {
    object->setText(argv[2]);
}

ConsoleMethod(GuiTextCtrl, setTextID, void, 3, 3, "(name)") {
    object->setTextID(argv[2]);
}
