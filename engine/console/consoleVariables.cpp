// Console-level variable access.
#include "console/consoleVariables.h"

#include "console/namespace.h"
#include "console/scriptEvalState.h"
#include "core/stringTable.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

namespace Con {

namespace {
constexpr U32 NameBufferSize = 1024;

// Names of the object-path form ("object.field") are read from the object's fields.
bool isObjectPath(const char* name) {
    return name[0] != '$' && stringFindChar(name, '.') && !isFunctionDefined(name);
}

// The field named by the second part of "object.field". No object exists before the
// object model starts, so every such path reads as the empty text until then.
const char* objectPathValue(const char* path) {
    return "";
}
} // namespace

StringTableEntry internVariableName(const char* name, char prefix) {
    name = name ? name : "";
    if (name[0] == prefix) {
        return internString(name, false);
    }
    U32 length = stringLength(name);
    if (length + 2 > NameBufferSize) {
        return nullptr;
    }
    char buffer[NameBufferSize];
    buffer[0] = prefix;
    memoryCopy(buffer + 1, name, length + 1);
    return internString(buffer, false);
}

void setVariableValue(const char* name, const char* value) {
    if (StringTableEntry interned = internVariableName(name, '$')) {
        gEvalState.globalVars.setVariable(interned, value);
    }
}

void setVariableBool(const char* name, bool value) {
    setVariableValue(name, value ? "1" : "0");
}

void setVariableInt(const char* name, S32 value) {
    char text[32];
    formatBuffer(text, sizeof(text), "%d", value);
    setVariableValue(name, text);
}

void setVariableFloat(const char* name, F32 value) {
    char text[32];
    formatBuffer(text, sizeof(text), "%f", double(value));
    setVariableValue(name, text);
}

void setLocalVariable(const char* name, const char* value) {
    Dictionary* frame = gEvalState.topFrame();
    StringTableEntry interned = internVariableName(name, '%');
    if (frame && interned) {
        frame->setVariable(interned, value);
    }
}

const char* getVariableValue(const char* name) {
    name = name ? name : "";
    if (isObjectPath(name)) {
        return objectPathValue(name);
    }
    StringTableEntry interned = internVariableName(name, '$');
    return interned ? gEvalState.globalVars.getVariable(interned) : "";
}

bool getVariableBool(const char* name, bool defaultValue) {
    const char* text = getVariableValue(name);
    return *text ? stringToBool(text) : defaultValue;
}

S32 getVariableInt(const char* name, S32 defaultValue) {
    const char* text = getVariableValue(name);
    return *text ? stringToInt(text) : defaultValue;
}

F32 getVariableFloat(const char* name, F32 defaultValue) {
    const char* text = getVariableValue(name);
    return *text ? stringToFloat(text) : defaultValue;
}

bool bindNativeVariable(const char* name, S32 consoleTypeId, void* nativeData) {
    gEvalState.globalVars.addVariable(name, consoleTypeId, nativeData);
    return true;
}

} // namespace Con
