// GuiConsoleTextCtrl: shows the value of a script expression, evaluated again every frame,
// in a white box.
#pragma once

#include "core/resManager.h"
#include "gui/guiControl.h"

#include <string>

// Pairs a script expression with the text last computed from it: frameUpdate() writes the result
// and render() and getResult() read it, while getValue() and setValue() deal with the expression
// itself.
class GuiConsoleTextCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiConsoleTextCtrl, GuiControl);
    static void registerFields();

    GuiConsoleTextCtrl();
    ~GuiConsoleTextCtrl() override;

    bool onWake() override;
    void onSleep() override;
    void frameUpdate() override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    const char* getValue() override { return mConsoleExpression; }
    void setValue(const char* value) override;

    const std::string& getResult() const { return mResult; }

private:
    void holdProfileFont();

    StringTableEntry mConsoleExpression = nullptr;
    std::string mResult;
    // Tells an empty result from no evaluation yet; once set it stays set.
    bool mHasResult = false;
    ResourceHandle mFont;
};
