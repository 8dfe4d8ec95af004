// Console-level access to script variables, used by every subsystem. Global names may be
// given with or without their "$"; names ignore case, so "$pref::x" and "Pref::X" are one
// variable.
#pragma once

#include "platform/types.h"

namespace Con {

// The interned name with prefix (for example '$') added when missing; null when the name
// is too long (more than 1022 characters).
StringTableEntry internVariableName(const char* name, char prefix);

void setVariableValue(const char* name, const char* value);
void setVariableBool(const char* name, bool value);
void setVariableInt(const char* name, S32 value);
void setVariableFloat(const char* name, F32 value);
// Sets a local of the top call frame; use only while a frame exists.
void setLocalVariable(const char* name, const char* value);

const char* getVariableValue(const char* name);
bool getVariableBool(const char* name, bool defaultValue);
S32 getVariableInt(const char* name, S32 defaultValue);
F32 getVariableFloat(const char* name, F32 defaultValue);

// Binds a script global to program data of a console type; reads and writes of the
// global then go to that data.
bool bindNativeVariable(const char* name, S32 consoleTypeId, void* nativeData);

// Completes the word before the cursor of a console line; returns the new cursor.
S32 completeConsoleInput(char* line, S32 cursor, S32 maxLength, bool forward);
// Whether name is a better completion candidate than best (see completeConsoleInput).
bool canTabComplete(const char* prevText, const char* best, const char* name,
                    S32 baseLength, bool forward);

} // namespace Con
