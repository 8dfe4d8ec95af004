// GuiBackgroundCtrl's class registration.
#include "gui/guiBackgroundCtrl.h"

IMPLEMENT_CONOBJECT(GuiBackgroundCtrl);
