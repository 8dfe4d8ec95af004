// GuiCheckBoxCtrl: a toggle button drawn as a box image from the profile's bitmap array
// beside its caption; GuiRadioCtrl is the same box acting as a radio button.
#pragma once

#include "gui/guiButtonBaseCtrl.h"

class GuiCheckBoxCtrl : public GuiButtonBaseCtrl {
public:
    DECLARE_CONOBJECT(GuiCheckBoxCtrl, GuiButtonBaseCtrl);

    GuiCheckBoxCtrl();
    bool onWake() override;
    void render(const Point2I& offset, const RectI& updateRect) override;

    // The image of the bitmap array the state shows, for an array of that many images.
    S32 imageIndex(U32 imageCount) const;
    // Pixels between the control's left edge and the box.
    void setIndent(S32 pixels) { mIndent = pixels; }

private:
    S32 mIndent = 0;
};

class GuiRadioCtrl : public GuiCheckBoxCtrl {
public:
    DECLARE_CONOBJECT(GuiRadioCtrl, GuiCheckBoxCtrl);

    GuiRadioCtrl();
};
