// The drawn buttons: GuiButtonCtrl (a raised or lowered box with its caption) and
// GuiBorderButtonCtrl (frames only).
#pragma once

#include "gui/guiButtonBaseCtrl.h"
#include "math/mColor.h"

class GuiButtonCtrl : public GuiButtonBaseCtrl {
public:
    DECLARE_CONOBJECT(GuiButtonCtrl, GuiButtonBaseCtrl);

    GuiButtonCtrl();
    void render(const Point2I& offset, const RectI& updateRect) override;

    // The caption's colour for the button's state; shared by the buttons derived from it.
    ColorI textColor() const;
};

class GuiBorderButtonCtrl : public GuiButtonBaseCtrl {
public:
    DECLARE_CONOBJECT(GuiBorderButtonCtrl, GuiButtonBaseCtrl);

    void render(const Point2I& offset, const RectI& updateRect) override;
};
