// GuiTickCtrl's class registration and its script method.
#include "gui/guiTickCtrl.h"

#include "console/consoleFunctions.h"
#include "platform/platformString.h"

IMPLEMENT_CONOBJECT(GuiTickCtrl);

ConsoleMethod(GuiTickCtrl, setProcessTicks, void, 2, 3, "([flag])") {
    object->setProcessTicks(argc < 3 || stringToBool(argv[2]));
}
