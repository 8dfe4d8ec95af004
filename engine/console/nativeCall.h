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

// Calls a native entry (entry.isNative()) with object as the current object. A callback of
// a text form gets every argument's text written.
NativeResult callNative(const Namespace::Entry& entry, SimObject* object, ConsoleArguments& args,
                        const NativeCallRoute& route);
