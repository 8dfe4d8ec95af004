// The script methods of the inspector, its rows and its dynamic-field group.
#include "gui/guiInspector.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/sim.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "gui/guiInspectorDynamic.h"
#include "gui/guiInspectorField.h"
#include "platform/platformString.h"

// Exposes inspector operations to script by forwarding each call to the C++ object. An inspect
// call that finds no object clears the groups, and it logs a warning only if the argument reads as
// a positive number, so an unknown name clears them silently.
ConsoleMethod(GuiInspector, inspect, void, 3, 3, "") {
    SimObject* target = Sim::lookupObject(argv[2]);
    if (target) {
        object->inspect(target);
        return;
    }
    if (stringToInt(argv[2]) > 0) {
        Con::logWarning("%s::inspect(): invalid object: %s", argv[0], argv[2]);
    }
    object->clearGroups();
}

ConsoleMethod(GuiInspector, uninspect, void, 2, 2, "") {
    object->uninspect();
}

ConsoleMethod(GuiInspector, getInspectObject, const char*, 2, 2, "") {
    SimObject* target = object->getTarget();
    // Without a target the result is empty text rather than an id of 0.
    return target ? Con::formatReturnText(16, "%d", S32(target->getId())) : "";
}

ConsoleMethod(GuiInspector, setName, void, 3, 3, "") {
    if (SimObject* target = object->getTarget()) {
        target->setObjectName(internString(argv[2], false));
    }
}

// The row's own editor commands call this; applyValue is virtual, so derived rows store the text
// in their own way.
ConsoleMethod(GuiInspectorField, apply, void, 3, 3, "") {
    object->applyValue(argv[2]);
}

ConsoleMethod(GuiInspectorDynamicGroup, addDynamicField, void, 2, 2, "") {
    object->addDynamicField();
}

ConsoleMethod(GuiInspectorDynamicField, renameField, void, 3, 3, "") {
    object->renameField(argv[2]);
}
