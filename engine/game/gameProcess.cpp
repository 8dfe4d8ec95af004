// Server and client time processing. The game objects' tick lists are not built yet; the
// client side advances the tickable objects.
#include "game/gameProcess.h"

#include "platform/iTickable.h"

bool serverProcessTime(U32 timeDeltaMs, bool missionLoaded) {
    return false;
}

bool clientProcessTime(U32 timeDeltaMs, bool missionLoaded) {
    return ITickable::advanceTime(timeDeltaMs);
}
