// Calling script from native code: evaluating a text, global functions by name and methods
// of objects. A method receives the object's id as argv[1], before the given arguments, and
// runs with the object as the evaluation state's current object. Results are texts of the
// string stack, valid until the next script runs.
#pragma once

#include "platform/types.h"

class ConsoleArguments;
class SimObject;

namespace Con {

// The most texts the variable-argument forms take, the name included.
constexpr S32 MaxCallTexts = 128;

// Compiles the text as a new code block and runs it; the result is what its top level
// returns. With echo the text is logged first behind "$Con::Prompt". fileName, when
// given, names the text in messages.
const char* evaluateScript(const char* text, bool echo, const char* fileName);
// evaluateScript of the formatted text, without echo and file name.
const char* evaluateFormatted(const char* format, ...) ENV_PRINTF_FORMAT(1, 2);

// argv[0] names a function of the global namespace; an unknown name logs a warning and
// gives the empty text.
const char* callFunction(S32 argc, const char** argv);
// The same passing integer arguments on as integers (see Namespace::Entry::invoke).
const char* callFunction(ConsoleArguments& args);
// argv[0] names the method; argv[1] is a slot that receives the object's id. A method the
// object's namespace chain lacks gives the empty text without a message.
const char* execute(SimObject* object, S32 argc, const char** argv);
// count texts, the function name first.
const char* executeFunction(S32 count, const char* name, ...);
// count texts, the method name first; the object's id goes in before the arguments.
const char* executeObjectMethod(SimObject* object, S32 count, const char* name, ...);

} // namespace Con
