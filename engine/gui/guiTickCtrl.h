// GuiTickCtrl: a control that also follows the fixed 32 ms simulation tick. It does nothing
// on a tick itself; subclasses (the inspector's groups) give the tick operations a meaning.
// It starts with ticks off, as every tickable object does.
#pragma once

#include "gui/guiControl.h"
#include "platform/iTickable.h"

class GuiTickCtrl : public GuiControl, public virtual ITickable {
public:
    DECLARE_CONOBJECT(GuiTickCtrl, GuiControl);

    void interpolateTick(F32 delta) override {}
    void processTick() override {}
    void advanceTime(F32 seconds) override {}
};
