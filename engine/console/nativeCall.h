// The one way a native function or method is called, for the interpreter and for
// Namespace::Entry::invoke alike: the argument count is checked, a method runs only with
// an object of its class, and the callback's result comes back as a value for the caller
// to turn into text (or, in the interpreter, to put straight on a number stack).
#pragma once

#include "console/namespace.h"

class CodeBlock;
class SimObject;

// How a route names what it refuses. Every refusal is logged in the script system.
struct NativeCallRoute {
    U32 countLevel;              // the level of the two wrong-argument-count lines
    const char* globalSpaceName; // how the lines name the global namespace
    // The calling instruction, whose "file (line)" goes before each line; none from
    // native code.
    const CodeBlock* block;
    U32 ip;
};

// What a native call gave.
struct NativeResult {
    enum Kind : U8 {
        Refused, // a wrong argument count, or no object of the method's class; logged
        Nothing, // a function without result ran
        Text,
        Integer, // integer and bool results
        Float,
    };
    Kind kind;
    const char* text; // Text: as the callback returned it, never null
    S32 integer;
    F32 number;
};

// The callback of an entry of an Arguments form (entry.takesArguments), run without
// callNative's checks: for a caller that made them (nativeCallFits) for many calls at once.
inline NativeResult callNativeArguments(const Namespace::Entry& entry, SimObject* object,
                                        ConsoleArguments& args) {
    NativeResult value = {NativeResult::Nothing, "", 0, 0.0f};
    switch (entry.kind) {
    case Namespace::Entry::StringKind:
        if (const char* text = entry.callback.stringArguments(object, args)) {
            value.text = text;
        }
        value.kind = NativeResult::Text;
        return value;
    case Namespace::Entry::IntKind:
        value.integer = entry.callback.intArguments(object, args);
        value.kind = NativeResult::Integer;
        return value;
    case Namespace::Entry::FloatKind:
        value.number = entry.callback.floatArguments(object, args);
        value.kind = NativeResult::Float;
        return value;
    case Namespace::Entry::BoolKind:
        value.integer = entry.callback.boolArguments(object, args) ? 1 : 0;
        value.kind = NativeResult::Integer;
        return value;
    case Namespace::Entry::VoidKind:
        entry.callback.voidArguments(object, args);
        return value;
    default:
        value.kind = NativeResult::Refused;
        return value;
    }
}

// Whether the count of arguments (the name included) is within the entry's limits.
inline bool nativeArgumentCountFits(const Namespace::Entry& entry, S32 argc) {
    return !(entry.minArgs && argc < entry.minArgs) && !(entry.maxArgs && argc > entry.maxArgs);
}

// A native method reads its object as its own class: it runs only with an object of that
// class (or a subclass) current.
bool nativeObjectFits(const Namespace::Entry& entry, SimObject* object);

// Whether callNative runs the entry with argc arguments and object current rather than
// refuse it: the count fits, and a method's object is of its class. Nothing is logged.
inline bool nativeCallFits(const Namespace::Entry& entry, SimObject* object, S32 argc) {
    return nativeArgumentCountFits(entry, argc) &&
           (!entry.owner->classRep() || nativeObjectFits(entry, object));
}

// What callNative gives when it refuses the call: the refusal logged, by the route's terms.
NativeResult refuseNativeCall(const Namespace::Entry& entry, S32 argc,
                              const NativeCallRoute& route);

// The callback of an entry of a text form, run without callNative's checks.
inline NativeResult callNativeTexts(const Namespace::Entry& entry, SimObject* object, S32 argc,
                                    const char** argv) {
    NativeResult value = {NativeResult::Nothing, "", 0, 0.0f};
    switch (entry.kind) {
    case Namespace::Entry::StringKind:
        if (const char* text = entry.callback.stringCallback(object, argc, argv)) {
            value.text = text;
        }
        value.kind = NativeResult::Text;
        return value;
    case Namespace::Entry::IntKind:
        value.integer = entry.callback.intCallback(object, argc, argv);
        value.kind = NativeResult::Integer;
        return value;
    case Namespace::Entry::FloatKind:
        value.number = entry.callback.floatCallback(object, argc, argv);
        value.kind = NativeResult::Float;
        return value;
    case Namespace::Entry::BoolKind:
        value.integer = entry.callback.boolCallback(object, argc, argv) ? 1 : 0;
        value.kind = NativeResult::Integer;
        return value;
    case Namespace::Entry::VoidKind:
        entry.callback.voidCallback(object, argc, argv);
        return value;
    default:
        value.kind = NativeResult::Refused;
        return value;
    }
}

// Calls a native entry (entry.isNative()) with object as the current object. A callback of
// a text form gets every argument's text written.
inline NativeResult callNative(const Namespace::Entry& entry, SimObject* object,
                               ConsoleArguments& args, const NativeCallRoute& route) {
    S32 argc = args.count();
    if (!nativeCallFits(entry, object, argc)) {
        return refuseNativeCall(entry, argc, route);
    }
    if (entry.takesArguments) {
        return callNativeArguments(entry, object, args);
    }
    return callNativeTexts(entry, object, argc, args.texts());
}
