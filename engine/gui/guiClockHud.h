// GuiClockHud: a mm:ss clock over the 3-D view, counting the simulation time from an offset
// that script sets.
#pragma once

#include "gui/guiControl.h"
#include "math/mColor.h"

class GuiClockHud : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiClockHud, GuiControl);
    GuiClockHud();
    static void registerFields();

    void render(const Point2I& offset, const RectI& updateRect) override;

    // The shown time becomes seconds from now on.
    void setTime(F32 seconds);
    // Seconds: the simulation milliseconds plus the offset, as an unsigned count.
    F32 getTime() const;
    // The shown text, "mm:ss" of getTime (hours dropped).
    void clockText(char (&text)[16]) const;

private:
    bool mShowFill = true;
    bool mShowFrame = true;
    ColorF mFillColor;
    ColorF mFrameColor;
    ColorF mTextColor;
    S32 mTimeOffset = 0;
};
