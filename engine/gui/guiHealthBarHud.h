// GuiHealthBarHud: a bar of the controlled avatar's health or energy over the 3-D view,
// flashing while the value is low.
#pragma once

#include "gui/guiControl.h"
#include "math/mColor.h"

class GuiHealthBarHud : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiHealthBarHud, GuiControl);
    GuiHealthBarHud();
    static void registerFields();

    void render(const Point2I& offset, const RectI& updateRect) override;

    F32 getValue() const { return mValue; }

private:
    ColorF mFillColor;
    ColorF mFrameColor;
    ColorF mDamageFillColor;
    S32 mPulseRate = 0;
    F32 mPulseThreshold = 0.3f;
    bool mFlipped = false;
    bool mShowFill = true;
    bool mShowFrame = true;
    bool mDisplayEnergy = false;
    F32 mValue = 0.2f;
};
