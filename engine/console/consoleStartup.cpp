// Console start-up and stop.
//
// Start-up, in this order:
//  1. the global string table;
//  2. the console logger: attached to the logging core, every level at info, the script
//     callback "onGConsoleLoggerWarnOrError", started; a dedicated server keeps no
//     scroll-back;
//  3. the activity flag, and false behind "Con::WarnUndefinedVariables" and
//     "$LoadingNonCacheableObjects";
//  4. the global namespace, then every registration record attached to its namespace;
//  5. "Game::argc", "Game::argv%d" and "Game::argUsed%d" ("0") of the command line;
//  6. the log options "-log", "-logMode" and "-logLevel" and the log file, which mark the
//     words they use; a wrong option ends start-up here with false;
//  7. "Con::Prompt", then the variables bound to the console's native values;
//  8. the console type table, then the start of every class (fields, namespaces, ids).
//
// Stop: the activity flag; the log file and its name; the console logger; the class-id
// tables; the code-block reference of every namespace entry.
#include "console/consoleStartup.h"

#include "console/consoleBaseType.h"
#include "console/consoleLogger.h"
#include "console/consoleObject.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/logFile.h"
#include "console/logOptions.h"
#include "console/namespace.h"
#include "core/stringTable.h"
#include "platform/gameInterface.h"
#include "platform/platformString.h"

namespace {

const char* const ConsoleLoggerCallback = "onGConsoleLoggerWarnOrError";
constexpr U32 VariableNameSize = 32;

bool gActive = false;

// The values behind the bound variables; booleans are TypeBool's U8.
U8 gWarnUndefinedVariables = 0;
U8 gLoadingNonCacheableObjects = 0;
StringTableEntry gRunningFile = nullptr;
StringTableEntry gRunningRoot = nullptr;
S32 gRegisterObjectFailFlag = 0;

bool isDedicatedServer() {
    const GameInterface* application = GameInterface::existing();
    return application && application->isDedicated();
}

void startConsoleLogger() {
    ConsoleLogger* logger = new ConsoleLogger();
    logger->setAllLevels(Con::LevelInfo);
    logger->setErrOrWarnScriptCallback(ConsoleLoggerCallback);
    logger->start();
    if (isDedicatedServer()) {
        logger->setQueueing(false);
    }
    Con::setConsoleLogger(logger);
}

void stopConsoleLogger() {
    ConsoleLogger* logger = Con::getConsoleLogger();
    if (!logger) {
        return;
    }
    Con::setConsoleLogger(nullptr);
    logger->stop();
    delete logger;
}

void setIndexedVariable(const char* format, S32 index, const char* value) {
    char name[VariableNameSize];
    formatBuffer(name, sizeof(name), format, index);
    Con::setVariableValue(name, value);
}

void setCommandLineVariables(S32 argc, const char** argv) {
    Con::setVariableInt("Game::argc", argc);
    for (S32 i = 0; i < argc; ++i) {
        setIndexedVariable("Game::argv%d", i, argv[i]);
        setIndexedVariable("Game::argUsed%d", i, "0");
    }
}

void bindNativeVariables() {
    Con::bindNativeVariable("Con::WarnUndefinedVariables", TypeBool, &gWarnUndefinedVariables);
    Con::bindNativeVariable("Con::File", TypeString, &gRunningFile);
    Con::bindNativeVariable("Con::Root", TypeString, &gRunningRoot);
    Con::bindNativeVariable("RegisterObjectFailFlag", TypeS32, &gRegisterObjectFailFlag);
    Con::bindNativeVariable("$LoadingNonCacheableObjects", TypeBool, &gLoadingNonCacheableObjects);
}

} // namespace

namespace Con {

bool startUp(S32 argc, const char** argv) {
    if (gActive) {
        return true;
    }
    StringTable::createGlobal();
    startConsoleLogger();
    gActive = true;
    gWarnUndefinedVariables = 0;
    gLoadingNonCacheableObjects = 0;
    Namespace::initGlobal();
    attachFunctionRecords();
    setCommandLineVariables(argc, argv);
    if (!applyLogOptions(argc, argv)) {
        return false;
    }
    setVariableValue("Con::Prompt", "% ");
    bindNativeVariables();
    ConsoleBaseType::buildTypeTable();
    AbstractClassRep::initAllClasses();
    return true;
}

void stopConsole() {
    gActive = false;
    shutDownLogFile();
    stopConsoleLogger();
    AbstractClassRep::freeClassTables();
    Namespace::releaseAllCode();
}

bool isActive() {
    return gActive;
}

} // namespace Con
