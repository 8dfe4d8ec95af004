// The script methods of Player over its control object, dismounting, the movement modes
// and the worn catalogue items.
#include "game/player.h"

#include "console/consoleFunctions.h"
#include "console/sim.h"

#include <cstdlib>

namespace {

bool playerControlMethodsIntegerFlag(const char* text) {
    return std::strtol(text, nullptr, 10) != 0;
}

S32 playerControlMethodsIntegerFrom(const char* text) {
    return S32(std::strtol(text, nullptr, 10));
}

} // namespace

// A text naming no shape object clears the control object.
ConsoleMethod(Player, setControlObject, bool, 3, 3, "") {
    ShapeBase* target = dynamic_cast<ShapeBase*>(Sim::lookupObject(argv[2]));
    object->setControlObject(target);
    return target && (target == object || object->getControlObject() == target);
}

ConsoleMethod(Player, getControlObject, S32, 2, 2, "") {
    ShapeBase* control = object->getControlObject();
    return control ? S32(control->getId()) : 0;
}

ConsoleMethod(Player, clearControlObject, void, 2, 2, "") {
    object->setControlObject(nullptr);
}

ConsoleMethod(Player, checkDismountPoint, bool, 4, 4, "") {
    return object->checkDismountPoint(argv[2], argv[3]);
}

// The movement modes are the server's; a client's ghost takes them from its updates.
ConsoleMethod(Player, setSkating, void, 3, 3, "") {
    if (!object->isGhost()) {
        object->setSkating(playerControlMethodsIntegerFlag(argv[2]));
    }
}

ConsoleMethod(Player, setSwimming, void, 3, 3, "") {
    if (!object->isGhost()) {
        object->setSwimming(playerControlMethodsIntegerFlag(argv[2]));
    }
}

ConsoleMethod(Player, getActiveSKUs, const char*, 2, 2, "") {
    return object->getActiveSKUsString();
}

ConsoleMethod(Player, hasActiveSKU, bool, 3, 3, "") {
    return object->hasActiveSKU(playerControlMethodsIntegerFrom(argv[2]));
}

ConsoleMethod(Player, hasActiveSKUs, S32, 3, 3, "") {
    return object->hasActiveSKUs(argv[2]);
}

ConsoleMethod(Player, removeActiveSKU, bool, 3, 3, "") {
    return object->removeActiveSKU(playerControlMethodsIntegerFrom(argv[2]));
}
