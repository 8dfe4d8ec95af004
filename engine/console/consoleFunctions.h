// Registration of native script functions and methods. Each is declared by one static
// ConsoleFunctionRecord, chained into a global list before main runs; console start-up
// attaches them to their namespaces (the global one for functions, one per class name for
// methods).
//
//     ConsoleFunction(echo, void, 2, 3, "echo([systems,] text)") { ... argv[1] ... }
//     ConsoleMethod(SimObject, getId, S32, 2, 2, "") { return object->getId(); }
//
// Argument counts include the function name (argv[0]) and, for methods, the object's id
// (argv[1]); 0 means no limit.
#pragma once

#include "platform/types.h"

class SimObject;

typedef const char* (*StringCallback)(SimObject* object, S32 argc, const char** argv);
typedef S32 (*IntCallback)(SimObject* object, S32 argc, const char** argv);
typedef F32 (*FloatCallback)(SimObject* object, S32 argc, const char** argv);
typedef void (*VoidCallback)(SimObject* object, S32 argc, const char** argv);
typedef bool (*BoolCallback)(SimObject* object, S32 argc, const char** argv);

class ConsoleFunctionRecord {
public:
    ConsoleFunctionRecord(const char* className, const char* functionName,
                          StringCallback callback, const char* usage, S32 minArgs, S32 maxArgs);
    ConsoleFunctionRecord(const char* className, const char* functionName, IntCallback callback,
                          const char* usage, S32 minArgs, S32 maxArgs);
    ConsoleFunctionRecord(const char* className, const char* functionName,
                          FloatCallback callback, const char* usage, S32 minArgs, S32 maxArgs);
    ConsoleFunctionRecord(const char* className, const char* functionName, VoidCallback callback,
                          const char* usage, S32 minArgs, S32 maxArgs);
    ConsoleFunctionRecord(const char* className, const char* functionName, BoolCallback callback,
                          const char* usage, S32 minArgs, S32 maxArgs);

    static ConsoleFunctionRecord* first() { return smFirst; }

    StringCallback stringCallback = nullptr;
    IntCallback intCallback = nullptr;
    FloatCallback floatCallback = nullptr;
    VoidCallback voidCallback = nullptr;
    BoolCallback boolCallback = nullptr;
    bool groupBegin = false;
    bool groupEnd = false;
    S32 minArgs = 0;
    S32 maxArgs = 0;
    const char* usage = nullptr;
    const char* functionName = nullptr;
    const char* className = nullptr; // null for a global function
    ConsoleFunctionRecord* next = nullptr;

private:
    void initCommon(const char* className, const char* functionName, const char* usage,
                    S32 minArgs, S32 maxArgs);

    static ConsoleFunctionRecord* smFirst;
};

#define ConsoleFunction(name, returnType, minArgs, maxArgs, usage)                             \
    static returnType consoleFunction_##name(SimObject*, S32 argc, const char** argv);         \
    static ConsoleFunctionRecord consoleFunctionRecord_##name(                                 \
        nullptr, #name, consoleFunction_##name, usage, minArgs, maxArgs);                      \
    static returnType consoleFunction_##name(SimObject*, S32 argc, const char** argv)

#define ConsoleMethod(className, name, returnType, minArgs, maxArgs, usage)                    \
    static returnType consoleMethod_##className##_##name(className* object, S32 argc,          \
                                                         const char** argv);                   \
    static returnType consoleMethodThunk_##className##_##name(SimObject* object, S32 argc,     \
                                                              const char** argv) {             \
        return consoleMethod_##className##_##name(static_cast<className*>(object), argc, argv); \
    }                                                                                          \
    static ConsoleFunctionRecord consoleMethodRecord_##className##_##name(                     \
        #className, #name, consoleMethodThunk_##className##_##name, usage, minArgs, maxArgs);  \
    static returnType consoleMethod_##className##_##name(className* object, S32 argc,          \
                                                         const char** argv)
