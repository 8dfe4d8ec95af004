// GuiControlListPopUp: a pop-up menu that lists, sorted, the class names of every control
// class, built once when the pop-up is added, so that a user can pick a control class.
#pragma once

#include "gui/guiPopUpMenuCtrl.h"

class GuiControlListPopUp : public GuiPopUpMenuCtrl {
public:
    DECLARE_CONOBJECT(GuiControlListPopUp, GuiPopUpMenuCtrl);

    bool onAdd() override;
};
