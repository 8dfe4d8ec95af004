// The script methods of Player over proximity chat and the worn-item list it sends.
#include "game/player.h"

#include "console/consoleFunctions.h"

#include <cstdlib>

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
