// Native calls into script: global functions and object methods.
#include "console/consoleCall.h"

#include "console/callStack.h"
#include "console/namespace.h"
#include "console/scriptEvalState.h"
#include "console/scriptNumbers.h"
#include "console/simObjectPtr.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

#include <cstdarg>

namespace {

constexpr U32 IdTextSize = NumberTextBytes;
constexpr U32 FrameTextSize = 512;
// Each nesting level of method calls writes its object id into a buffer of its own, so a
// nested call does not change the argv[1] of the call around it, and a result that is
// argv[1] stays readable after the call returns.
constexpr U32 IdTextLevels = 64;
char gIdTexts[IdTextLevels][IdTextSize];
U32 gMethodDepth = 0;

Namespace::Entry* findEntry(Namespace* space, const char* name) {
    StringTableEntry interned = name ? StringTable::global()->findExisting(name, false) : nullptr;
    return interned ? space->lookupEntry(interned) : nullptr;
}

// The global function last called by name ("call", schedules, callbacks), kept while its
// name's text, the tables it was found in and every definition stay the same: a callback
// mostly calls one function over and over, and interning its name costs more than the call.
struct LastCalledFunction {
    char name[64];
    const StringTable* table = nullptr;
    Namespace* space = nullptr;
    S32 generation = 0;
    Namespace::Entry* entry = nullptr;
};
LastCalledFunction gLastCalled;

Namespace::Entry* findGlobalFunction(const char* name) {
    Namespace* space = Namespace::global();
    LastCalledFunction& last = gLastCalled;
    if (last.entry && name && last.space == space && last.table == StringTable::global() &&
        last.generation == Namespace::generation() && stringCompare(last.name, name) == 0) {
        return last.entry;
    }
    Namespace::Entry* entry = findEntry(space, name);
    last.entry = nullptr;
    if (entry && stringLength(name) < sizeof(last.name)) {
        stringCopy(last.name, name);
        last.table = StringTable::global();
        last.space = space;
        last.generation = Namespace::generation();
        last.entry = entry;
    }
    return entry;
}

void warnUnknownCommand(const char* name) {
    char inner[FrameTextSize];
    char outer[FrameTextSize];
    Con::describeFrame(inner, sizeof(inner), 0);
    Con::describeFrame(outer, sizeof(outer), 1);
    Con::logWarningIn(Con::LogSystem::Script, "%s: Unknown command. %s <- %s", name, inner, outer);
}

// The current object is held weakly: when the call deletes it, null is restored.
const char* invokeAsMethod(Namespace::Entry* entry, SimObject* object, S32 argc,
                           const char** argv) {
    SimObjectPtr<SimObject> previous(gEvalState.thisObject);
    gEvalState.thisObject = object;
    const char* result = entry->invoke(argc, argv, &gEvalState);
    gEvalState.thisObject = previous;
    return result;
}

bool textCountFits(const char* caller, S32 argc, const char* name) {
    if (argc >= 1 && argc <= Con::MaxCallTexts) {
        return true;
    }
    Con::logError("%s: %d texts for %s; 1 to %d fit", caller, argc, name ? name : "(null)",
                  Con::MaxCallTexts);
    return false;
}

} // namespace

namespace Con {

const char* callFunction(S32 argc, const char** argv) {
    ConsoleArguments args(argc, argv);
    return callFunction(args);
}

const char* callFunction(ConsoleArguments& args) {
    if (args.count() < 1) {
        return "";
    }
    const char* name = args.text(0);
    Namespace::Entry* entry = findGlobalFunction(name);
    if (!entry) {
        warnUnknownCommand(name ? name : "");
        return "";
    }
    return entry->invoke(args, &gEvalState);
}

const char* execute(SimObject* object, S32 argc, const char** argv) {
    if (argc <= 1 || !object) {
        return "";
    }
    if (!object->getNamespace()) {
        logWarningIn(LogSystem::Script, "Con::execute - %d has no namespace: %s",
                     S32(object->getId()), argv[0]);
        return "";
    }
    char* idText = gIdTexts[gMethodDepth % IdTextLevels];
    formatIntText(idText, S32(object->getId()));
    argv[1] = idText;
    Namespace::Entry* entry = findEntry(object->getNamespace(), argv[0]);
    if (!entry) {
        return "";
    }
    ++gMethodDepth;
    const char* result = invokeAsMethod(entry, object, argc, argv);
    --gMethodDepth;
    return result;
}

const char* executeFunction(S32 count, const char* name, ...) {
    if (!textCountFits("Con::executeFunction", count, name)) {
        return "";
    }
    const char* argv[MaxCallTexts];
    argv[0] = name;
    va_list arguments;
    va_start(arguments, name);
    for (S32 i = 1; i < count; ++i) {
        argv[i] = va_arg(arguments, const char*);
    }
    va_end(arguments);
    return callFunction(count, argv);
}

const char* executeObjectMethod(SimObject* object, S32 count, const char* name, ...) {
    if (!textCountFits("Con::executeObjectMethod", count + 1, name)) {
        return "";
    }
    const char* argv[MaxCallTexts];
    argv[0] = name;
    argv[1] = "";
    va_list arguments;
    va_start(arguments, name);
    for (S32 i = 1; i < count; ++i) {
        argv[i + 1] = va_arg(arguments, const char*);
    }
    va_end(arguments);
    return execute(object, count + 1, argv);
}

} // namespace Con
