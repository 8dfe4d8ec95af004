// The script methods of "Logger": start and stop, logging a line, levels and the
// warning/error callback name. Argument errors are logged at error for the script system.
#include "console/consoleFunctions.h"
#include "console/logger.h"
#include "core/log.h"

ConsoleMethod(Logger, start, bool, 2, 2, "") {
    return object->start();
}

ConsoleMethod(Logger, stop, bool, 2, 2, "") {
    return object->stop();
}

// Arguments: systems ("network|general"), level name, text.
ConsoleMethod(Logger, log, void, 5, 5, "") {
    const U32 systems = Con::parseLogSystems(argv[2]);
    U32 level = 0;
    if (!Con::findLogLevelArgument(argv[3], "log", level)) {
        return;
    }
    object->logToFirstMatch(Con::LogLine{level, systems, argv[4]});
}

// Arguments: one system name, level name.
ConsoleMethod(Logger, setLogLevel, void, 4, 4, "") {
    U32 system = 0;
    if (!Con::findLogSystem(argv[2], system)) {
        Con::logErrorIn(Con::LogSystem::Script, "Invalid log system in 'setLogLevel': %s", argv[2]);
        return;
    }
    U32 level = 0;
    if (Con::findLogLevelArgument(argv[3], "setLogLevel", level)) {
        object->setLevel(system, level);
    }
}

ConsoleMethod(Logger, setAllLogLevels, void, 3, 3, "") {
    U32 level = 0;
    if (Con::findLogLevelArgument(argv[2], "setAllLogLevels", level)) {
        object->setAllLevels(level);
    }
}

ConsoleMethod(Logger, setErrOrWarnScriptCallback, void, 3, 3, "") {
    object->setErrOrWarnScriptCallback(argv[2]);
}
