// TSStatic's script methods: activation range, on switch, textures and swatch.
#include "game/tsStatic.h"

#include "console/consoleFunctions.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "platform/platformString.h"
#include "ts/tsShapeInstance.h"

#include <cstdlib>

// Gives scripts access to TSStatic through thin wrappers that convert arguments and forward to the
// object. Script arguments start at argv[2], so an argument count of 2 means a call without any.
ConsoleMethod(TSStatic, getActivationRange, F32, 2, 2, "()") {
    return object->activateRange();
}

ConsoleMethod(TSStatic, getAmOn, bool, 2, 2, "()") {
    return object->getAmOn();
}

ConsoleMethod(TSStatic, setAmOn, void, 3, 3, "(bool on)") {
    object->setAmOn(stringToBool(argv[2]));
}

ConsoleMethod(TSStatic, setTargetTexture, void, 4, 6, "(target, newName, [folder], [flag])") {
    TSShapeInstance* instance = object->shapeInstance();
    // The texture change applies to a ghost with a shape instance; elsewhere the call does
    // nothing.
    if (instance && object->isGhost()) {
        // The optional arguments are read only when argc covers them: without a folder a null
        // pointer is passed, without a flag false.
        instance->updateMaterialsList(argv[2], argv[3], argc >= 5 ? argv[4] : nullptr,
                                      argc == 6 && stringToBool(argv[5]));
    }
}

ConsoleMethod(TSStatic, getBaseTextureNames, const char*, 2, 2, "()") {
    if (object->isServerObject()) {
        char stack[1024] = {};
        Con::callStackText(stack, sizeof(stack));
        Con::logError("TSStatic::getBaseTextureNames() - can't be called on server-side object. "
                      "%s %s",
                      object->debugString(), stack);
        return "";
    }
    return object->baseTextureNames();
}

ConsoleMethod(TSStatic, setActiveSku, void, 3, 3, "(sku)") {
    // Text that doesn't start with a number becomes 0 here.
    object->setActiveSku(std::atoi(argv[2]));
}

ConsoleMethod(TSStatic, getActiveSku, const char*, 2, 2, "()") {
    return Con::intToReturnBuffer(object->activeSku());
}
