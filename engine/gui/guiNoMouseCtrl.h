// GuiNoMouseCtrl: a plain container through which the mouse passes: hit tests go over it
// and all its children, so clicks and hovering reach whatever lies below.
#pragma once

#include "gui/guiControl.h"

class GuiNoMouseCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiNoMouseCtrl, GuiControl);

    bool pointInControl(const Point2I& parentPoint) override { return false; }
};
