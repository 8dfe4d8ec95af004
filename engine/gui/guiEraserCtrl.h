// GuiEraserCtrl: replaces everything in the region being redrawn with one colour, alpha
// included, before its children draw.
#pragma once

#include "gui/guiControl.h"

class GuiEraserCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiEraserCtrl, GuiControl);
    static void registerFields();

    void render(const Point2I& offset, const RectI& updateRect) override;

private:
    ColorI mEraserColor = ColorI(0, 0, 0, 0);
};
