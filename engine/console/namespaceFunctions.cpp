// Script functions over namespaces and the call stack.
#include "console/callStack.h"
#include "console/consoleFunctions.h"
#include "console/namespace.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

// Exposes namespace and call-stack queries to script, each function passing its work to Con or
// Namespace. Those that build text take a buffer from Con::allocReturnString and have the callee
// fill it within the same size. Optional arguments are detected through argc, because argv[1]
// exists only when it was passed.
ConsoleFunction(isFunction, bool, 2, 2, "") {
    return Con::isFunctionDefined(argv[1]);
}

ConsoleFunction(dumpMethods, void, 2, 2, "") {
    // A name the string table does not hold gives null here, which ends the loop before its first
    // step and leads to the error line.
    StringTableEntry name = StringTable::global()->findExisting(argv[1], false);
    for (Namespace* walk = Namespace::first(); name && walk; walk = walk->next()) {
        // Interned names compare by pointer. Package layers share the base namespace's name, so
        // they are skipped.
        if (walk->name() == name && !walk->package()) {
            Namespace::dumpMethods(walk);
            return;
        }
    }
    Con::logError("dumpMethods(\"%s\") - unknown namespace.", argv[1]);
}

ConsoleFunction(backTrace, void, 1, 1, "") {
    Con::logInfo("BackTrace: %s", Con::getBackTraceString());
}

ConsoleFunction(getBackTrace, const char*, 1, 1, "") {
    return Con::getBackTraceString();
}

ConsoleFunction(getScopeName, const char*, 1, 2, "") {
    char* buffer = Con::allocReturnString(1024);
    // Without an argument, frame 0 is described.
    Con::describeFrame(buffer, 1024, argc > 1 ? stringToInt(argv[1]) : 0);
    return buffer;
}

ConsoleFunction(getTrace, const char*, 1, 2, "") {
    char* buffer = Con::allocReturnString(2048);
    return Con::getCallStackString(argc > 1 ? stringToInt(argv[1]) : -1, buffer, 2048);
}

ConsoleFunction(ExpandFilename, const char*, 2, 2, "") {
    char* buffer = Con::allocReturnString(1024);
    Con::resolveScriptPath(buffer, 1024, argv[1]);
    return buffer;
}
