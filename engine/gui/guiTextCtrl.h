// GuiTextCtrl: one line of text in the profile's font and colour, placed by the profile's
// justification, optionally bound to a script global that it follows every frame. The base
// of the edit controls, the window controls and the pop-up menus; its buffer holds at most
// 1,024 characters.
#pragma once

#include "core/resManager.h"
#include "gui/guiControl.h"

class GFont;

class GuiTextCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiTextCtrl, GuiControl);
    static void registerFields();

    static constexpr U32 MaxTextLength = 1024;

    GuiTextCtrl();
    ~GuiTextCtrl() override;

    bool onAdd() override;
    void inspectPostApply() override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onSleep() override;
    void frameUpdate() override;
    const char* getValue() override { return mText; }
    void setValue(const char* value) override { setText(value); }

    // ---- Operations added here, in their fixed order ----
    // Null keeps the buffer; ignored before the control has a profile.
    virtual void setText(const char* text);
    // Takes a numeric text id from the script global so named; -1 or unset changes nothing.
    virtual void setTextID(const char* name);
    // No table of texts stands behind ids: the text and the textID field stay as they are.
    virtual void applyTextID(S32 id) {}

    const char* getText() const { return mText; }
    StringTableEntry getTextID() const { return mTextID; }
    S32 getMaxLength() const { return mMaxLength; }
    // The font held while awake, or null.
    GFont* getFont() const;

protected:
    static bool setTextField(ConsoleObject* object, const char* data);
    static const char* getTextField(ConsoleObject* object, const char* data);

    // Sized to the text by the profile's autoSizeWidth and autoSizeHeight.
    void autoSize();
    // Replaces the held font by the profile's.
    void holdProfileFont();
    void copyIntoBuffer(const char* text);

    StringTableEntry mInitialText;
    StringTableEntry mTextID;
    char mText[MaxTextLength + 1];
    S32 mMaxLength = S32(MaxTextLength);
    ResourceHandle mFont;
};
