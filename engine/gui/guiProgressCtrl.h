// GuiProgressCtrl: a fraction 0..1 shown as a bar filled from the left, optionally following
// the script variable the control is bound to.
#pragma once

#include "gui/guiControl.h"

class GuiProgressCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiProgressCtrl, GuiControl);

    void render(const Point2I& offset, const RectI& updateRect) override;
    void prepareFrame() override;
    const char* getValue() override;
    void setValue(const char* value) override;

    F32 getProgress() const { return mProgress; }

private:
    F32 mProgress = 0.0f;
};
