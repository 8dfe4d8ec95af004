// Script functions of the application object: quitting, resources, mod paths, mission
// state, idling and the clocks.
#include "console/consoleFunctions.h"
#include "console/simEvent.h"
#include "core/resManager.h"
#include "platform/gameInterface.h"
#include "platform/platformString.h"

// Gives scripts thin access to the application object, the resource manager and the clocks,
// converting between script strings and native values. The two numbers in each declaration bound
// the argument count, which includes the function's own name, so argv[1] is the first real
// argument.
ConsoleFunction(doQuit, void, 1, 1, "") {
    GameInterface::get()->quit(0);
}

ConsoleFunction(preloadResources, void, 1, 1, "") {
    if (ResManager* manager = ResManager::get()) {
        manager->startLoaderThread();
    }
}

ConsoleFunction(getModPaths, const char*, 1, 1, "") {
    ResManager* manager = ResManager::get();
    StringTableEntry paths = manager ? manager->getModPaths() : nullptr;
    // Scripts get an empty string, not null, when there is no manager or no path list.
    return paths ? paths : "";
}

ConsoleFunction(setMissionLoaded, void, 2, 2, "") {
    GameInterface::get()->setMissionLoaded(stringToBool(argv[1]));
}

ConsoleFunction(setIdleTimeout, void, 2, 2, "") {
    // A negative argument wraps to a huge unsigned timeout: -1 becomes 4294967295 ms, about 49
    // days.
    GameInterface::get()->setIdleTimeoutMs(U32(stringToInt(argv[1])));
}

ConsoleFunction(setGameInterfaceIdle, void, 2, 2, "") {
    GameInterface::get()->setIdle(stringToBool(argv[1]));
}

ConsoleFunction(isIdle, bool, 1, 1, "") {
    return GameInterface::get()->isIdle();
}

ConsoleFunction(getSimTime, S32, 1, 1, "") {
    return S32(Sim::currentTime());
}

ConsoleFunction(getRealTime, S32, 1, 1, "") {
    return S32(GameInterface::nowMs());
}
