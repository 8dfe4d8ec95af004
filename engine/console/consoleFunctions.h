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
//
// A native that reads integer arguments as numbers is declared with the Arguments forms
// (ConsoleFunctionArguments, ConsoleMethodArguments): its body reads args (see
// ConsoleArguments) instead of argc and argv, and an integer the script passes reaches it
// without its digits being written and read back.
#pragma once

#include "platform/types.h"

class SimObject;

// The arguments of a native call: argument i's text as argv[i] has it for a text callback,
// and, for an argument the caller passed as an integer, that integer, its digits written
// only when the text is asked for.
class ConsoleArguments {
public:
    // integers[i] is argument i's integer where bit i of integerMask is set; the digits of
    // those with their bit of unwrittenMask set are not written at argv[i] yet.
    ConsoleArguments(S32 argc, const char** argv, const S32* integers = nullptr,
                     U32 integerMask = 0, U32 unwrittenMask = 0)
        : mArgc(argc), mArgv(argv), mIntegers(integers), mIntegerMask(integerMask),
          mUnwritten(unwrittenMask) {}

    S32 count() const { return mArgc; }
    // Whether the caller passed argument index as an integer (its text is that integer's).
    bool isInteger(S32 index) const { return (mIntegerMask >> index) & 1u; }
    // As stringToInt reads the text.
    S32 integer(S32 index) const {
        if (isInteger(index)) {
            return mIntegers[index];
        }
        return textToInteger(mArgv[index]);
    }
    const char* text(S32 index) {
        if ((mUnwritten >> index) & 1u) {
            writeText(index);
        }
        return mArgv[index];
    }
    // Every text, written, for passing the arguments on as argv.
    const char** texts() {
        while (mUnwritten != 0) {
            writeText(__builtin_ctz(mUnwritten));
        }
        return mArgv;
    }
    // The arguments from first on, as arguments of their own (count() - first of them).
    ConsoleArguments from(S32 first) const {
        return ConsoleArguments(mArgc - first, mArgv + first,
                                mIntegers ? mIntegers + first : nullptr, mIntegerMask >> first,
                                mUnwritten >> first);
    }
    // For passing the arguments on with their integers (bit i for argument i; see integer):
    // the texts, those of integer arguments perhaps not written.
    U32 integerMask() const { return mIntegerMask; }
    const char** textsBesideIntegers() const { return mArgv; }
    // Set by a caller that takes a script callee's result as the current text it is, a
    // number there left unwritten: the text returned is then the current text's place,
    // its digits perhaps not written. Natives that read the result never see it set.
    void letResultStayHeld() { mResultHeld = true; }
    bool resultMayStayHeld() const { return mResultHeld; }

private:
    static S32 textToInteger(const char* text);
    void writeText(S32 index);

    S32 mArgc;
    bool mResultHeld = false; // in the room beside mArgc
    const char** mArgv;
    const S32* mIntegers;
    U32 mIntegerMask;
    U32 mUnwritten;
};

typedef const char* (*StringCallback)(SimObject* object, S32 argc, const char** argv);
typedef S32 (*IntCallback)(SimObject* object, S32 argc, const char** argv);
typedef F32 (*FloatCallback)(SimObject* object, S32 argc, const char** argv);
typedef void (*VoidCallback)(SimObject* object, S32 argc, const char** argv);
typedef bool (*BoolCallback)(SimObject* object, S32 argc, const char** argv);

// The same, reading their arguments through ConsoleArguments.
typedef const char* (*StringArgumentsCallback)(SimObject* object, ConsoleArguments& args);
typedef S32 (*IntArgumentsCallback)(SimObject* object, ConsoleArguments& args);
typedef F32 (*FloatArgumentsCallback)(SimObject* object, ConsoleArguments& args);
typedef void (*VoidArgumentsCallback)(SimObject* object, ConsoleArguments& args);
typedef bool (*BoolArgumentsCallback)(SimObject* object, ConsoleArguments& args);

// The callback of a native entry or record: one of the five text forms, or of the five
// Arguments forms (takesArguments).
union NativeCallback {
    StringCallback stringCallback;
    IntCallback intCallback;
    FloatCallback floatCallback;
    VoidCallback voidCallback;
    BoolCallback boolCallback;
    StringArgumentsCallback stringArguments;
    IntArgumentsCallback intArguments;
    FloatArgumentsCallback floatArguments;
    VoidArgumentsCallback voidArguments;
    BoolArgumentsCallback boolArguments;
    const char* groupName;
};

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
    ConsoleFunctionRecord(const char* className, const char* functionName,
                          StringArgumentsCallback callback, const char* usage, S32 minArgs,
                          S32 maxArgs);
    ConsoleFunctionRecord(const char* className, const char* functionName,
                          IntArgumentsCallback callback, const char* usage, S32 minArgs,
                          S32 maxArgs);
    ConsoleFunctionRecord(const char* className, const char* functionName,
                          FloatArgumentsCallback callback, const char* usage, S32 minArgs,
                          S32 maxArgs);
    ConsoleFunctionRecord(const char* className, const char* functionName,
                          VoidArgumentsCallback callback, const char* usage, S32 minArgs,
                          S32 maxArgs);
    ConsoleFunctionRecord(const char* className, const char* functionName,
                          BoolArgumentsCallback callback, const char* usage, S32 minArgs,
                          S32 maxArgs);

    static ConsoleFunctionRecord* first() { return smFirst; }

    NativeCallback callback{};
    // The Namespace::Entry kind of the callback (StringKind ... BoolKind); 0 for none.
    S32 kind = 0;
    bool takesArguments = false; // an Arguments form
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

#define ConsoleFunctionArguments(name, returnType, minArgs, maxArgs, usage)                    \
    static returnType consoleFunction_##name(SimObject*, ConsoleArguments& args);              \
    static ConsoleFunctionRecord consoleFunctionRecord_##name(                                 \
        nullptr, #name, consoleFunction_##name, usage, minArgs, maxArgs);                      \
    static returnType consoleFunction_##name(SimObject*, ConsoleArguments& args)

#define ConsoleMethodArguments(className, name, returnType, minArgs, maxArgs, usage)           \
    static returnType consoleMethod_##className##_##name(className* object,                    \
                                                         ConsoleArguments& args);              \
    static returnType consoleMethodThunk_##className##_##name(SimObject* object,               \
                                                              ConsoleArguments& args) {        \
        return consoleMethod_##className##_##name(static_cast<className*>(object), args);      \
    }                                                                                          \
    static ConsoleFunctionRecord consoleMethodRecord_##className##_##name(                     \
        #className, #name, consoleMethodThunk_##className##_##name, usage, minArgs, maxArgs);  \
    static returnType consoleMethod_##className##_##name(className* object,                    \
                                                         ConsoleArguments& args)
