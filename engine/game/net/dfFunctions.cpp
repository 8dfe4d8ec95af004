// The advertising engine's script functions.
#include "console/consoleFunctions.h"
#include "game/net/dfManager.h"
#include "platform/platformString.h"

// Gives script direct control of the advertising manager and its debug switches. The usual order
// is DFManagerInit, setDFZoneName, startDFZone, endDFZone and DFManagerDestroy. Ending a zone
// forgets its name, so the name must be set again before the next start.
ConsoleFunction(getDFEnabled, bool, 1, 1, "getDFEnabled()") {
    return DFManager::sEnabled;
}

ConsoleFunction(DFManagerInit, void, 1, 1, "DFManagerInit()") {
    DFManager::instance().init();
}

ConsoleFunction(DFManagerDestroy, void, 1, 1, "DFManagerDestroy()") {
    DFManager::instance().uninit();
}

ConsoleFunction(setDFZoneName, void, 2, 2, "setDFZoneName(name)") {
    DFManager::instance().setZoneName(argv[1]);
}

ConsoleFunction(startDFZone, void, 1, 1, "startDFZone()") {
    DFManager::instance().startDFZone();
}

ConsoleFunction(endDFZone, void, 1, 1, "endDFZone()") {
    DFManager::instance().endZone();
}

// A constant answer that does not depend on the engine running; getDFEnabled reports that.
ConsoleFunction(Using_DF, bool, 1, 1, "Using_DF()") {
    return true;
}

ConsoleFunction(DF_DebugMode, void, 2, 2, "DF_DebugMode(bool)") {
    DFManager::sDebugMode = stringToBool(argv[1]);
}

ConsoleFunction(DF_ShowDefaults, void, 2, 2, "DF_ShowDefaults(bool)") {
    DFManager::sShowDefaults = stringToBool(argv[1]);
}
