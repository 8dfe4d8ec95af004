// GuiNoMouseCtrl's class registration.
#include "gui/guiNoMouseCtrl.h"

IMPLEMENT_CONOBJECT(GuiNoMouseCtrl);
