// Script functions of program control: calling a function by name, exporting and deleting
// global variables, testing whether a variable or object exists, and fatal content errors.
#include "console/callStack.h"
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/scriptEvalState.h"
#include "console/sim.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformAssert.h"
#include "platform/platformString.h"

namespace {

constexpr U32 ProgramFunctionsExpandedPathSize = 1024;

// "%name": a local of the running function; without a function there is nothing to test.
bool isLocalDefined(StringTableEntry name, const char* value) {
    Dictionary* frame = gEvalState.topFrame();
    if (!frame) {
        Con::logError("%s() - no local variable frame. %s", "cisDefined",
                      Con::getCallStackString(-1, nullptr, 0));
        return false;
    }
    if (frame->lookup(name)) {
        return true;
    }
    if (value) {
        frame->setVariable(name, value);
    }
    return false;
}

// "$name": a global; a missing one is created when a value is given.
bool isGlobalDefined(StringTableEntry name, const char* value) {
    if (gEvalState.globalVars.lookup(name)) {
        return true;
    }
    if (value) {
        gEvalState.globalVars.setVariable(name, value);
    }
    return false;
}

// Any other name stands for an object, which cannot be given a value.
bool isObjectDefined(const char* name, const char* value) {
    if (stringCompare(name, "0") != 0 && Sim::lookupObject(name)) {
        return true;
    }
    if (value) {
        Con::logError("%s() - can't assign a value to a variable of the form \"%s\" - %s",
                      "cisDefined", name, Con::getCallStackString(-1, nullptr, 0));
    }
    return false;
}

} // namespace

// Integer arguments go on as integers, and the result is handed on as it came.
ConsoleFunctionArguments(call, const char*, 2, 0, "") {
    ConsoleArguments called = args.from(1);
    if (args.resultMayStayHeld()) {
        called.letResultStayHeld();
    }
    return Con::callFunction(called);
}

// Without a file, or when its path cannot be expanded, the variables go to the log.
ConsoleFunction(export, void, 2, 4, "") {
    char expanded[ProgramFunctionsExpandedPathSize];
    const char* fileName = nullptr;
    if (argc > 2 && Con::resolveScriptPath(expanded, sizeof(expanded), argv[2])) {
        fileName = expanded;
    }
    const bool append = argc > 3 && stringToBool(argv[3]);
    gEvalState.globalVars.exportVariables(argv[1], fileName, append);
}

ConsoleFunction(deleteVariables, void, 2, 2, "") {
    gEvalState.globalVars.deleteVariables(argv[1]);
}

// With a value, a missing variable is created with it; the answer is still false.
ConsoleFunction(isDefined, bool, 2, 3, "") {
    if (!argv[1][0]) {
        Con::logError("isDefined() - did you forget to put quotes around the variable name?");
        return false;
    }
    const char* value = argc > 2 ? argv[2] : nullptr;
    StringTableEntry name = internString(argv[1], false);
    if (name[0] == '%') {
        return isLocalDefined(name, value);
    }
    if (name[0] == '$') {
        return isGlobalDefined(name, value);
    }
    return isObjectDefined(argv[1], value);
}

ConsoleFunction(assertISV, void, 2, 2, "") {
    reportAssert(AssertFatalIsv, __FILE__, __LINE__, argv[1]);
}
