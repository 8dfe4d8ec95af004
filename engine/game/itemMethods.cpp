// The script methods of Item.
#include "game/item.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/sim.h"
#include "platform/platformString.h"

namespace {
// Exposes an item's state to scripts as thin calls into the object, with points returned as text
// of three numbers. On a ghost both sticky queries answer "0 0 0" whatever the fields hold.
const char* pointText(const Item* item, const Point3F& point) {
    if (item->isGhost()) {
        return "0 0 0";
    }
    return Con::formatReturnText(3 * Con::NumberTextSize, "%g %g %g", point.x, point.y, point.z);
}
} // namespace

ConsoleMethod(Item, isStatic, bool, 2, 2, "") {
    return object->isStatic();
}

ConsoleMethod(Item, isRotating, bool, 2, 2, "") {
    return object->isRotating();
}

ConsoleMethod(Item, setRotating, void, 3, 3, "") {
    object->setRotating(stringToBool(argv[2]));
}

// The argument names the object to ignore; false comes back, and nothing changes, when it is not
// found or is not a ShapeBase.
ConsoleMethod(Item, setCollisionTimeout, bool, 3, 3, "") {
    ShapeBase* shape = dynamic_cast<ShapeBase*>(Sim::lookupObject(argv[2]));
    if (!shape) {
        return false;
    }
    object->setCollisionTimeout(shape);
    return true;
}

ConsoleMethod(Item, getLastStickyPos, const char*, 2, 2, "") {
    return pointText(object, object->lastStickyPos());
}

ConsoleMethod(Item, getLastStickyNormal, const char*, 2, 2, "") {
    return pointText(object, object->lastStickyNormal());
}
