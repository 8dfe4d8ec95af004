// GuiBackgroundCtrl: an invisible container that draws only its children, whatever its
// profile says.
#pragma once

#include "gui/guiControl.h"

class GuiBackgroundCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiBackgroundCtrl, GuiControl);

    void render(const Point2I& offset, const RectI& updateRect) override {
        renderChildren(offset, updateRect);
    }
};
