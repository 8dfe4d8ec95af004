// The script methods of Player over proximity chat, the worn-item list and the look-at and
// point-at objects the ghost update carries.
#include "game/player.h"

#include "console/consoleFunctions.h"
#include "console/sim.h"

#include <cstdlib>

namespace {

// The id of the object named or numbered by the text; a number naming none is kept.
SimObjectId objectIdFrom(const char* text) {
    SimObject* found = Sim::lookupObject(text);
    return found ? found->getId() : SimObjectId(std::strtoul(text, nullptr, 10));
}

} // namespace

ConsoleMethod(Player, setChatPreview, void, 3, 3, "") {
    object->setChatPreview(argv[2]);
}

ConsoleMethod(Player, getChatPreview, const char*, 2, 2, "") {
    return object->social().chatPreview;
}

ConsoleMethod(Player, PChatSayReally, void, 3, 5, "") {
    const char* type = argc > 3 ? argv[3] : "regular";
    const S32 extra = argc > 4 ? S32(std::strtol(argv[4], nullptr, 10)) : 0;
    object->pchatSayReally(argv[2], type, extra);
}

// The optional flag asks the shape to apply the items a second time; applying them once
// shows them all.
ConsoleMethod(Player, setActiveSKUs, void, 3, 4, "") {
    object->setActiveSKUsString(argv[2]);
}

ConsoleMethod(Player, setLookAtObject, bool, 3, 3, "") {
    object->setLookAtObject(objectIdFrom(argv[2]));
    return false;
}

ConsoleMethod(Player, setPointAtObject, bool, 4, 4, "") {
    object->setPointAtObject(objectIdFrom(argv[2]), argv[3]);
    return false;
}
