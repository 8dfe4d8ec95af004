// Console-level variable access.
#include "console/consoleVariables.h"

#include "console/callbackText.h"
#include "console/namespace.h"
#include "console/scriptEvalState.h"
#include "console/sim.h"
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

constexpr U32 ObjectPathBufferSize = 4096;

// "object.field" reads the field of the object named by the first part. In a longer path
// each field read so far names the object whose field the next part reads:
// "a.target.name" is the name field of the object named by a's target field.
const char* objectPathValue(const char* path) {
    U32 length = stringLength(path);
    if (length >= ObjectPathBufferSize) {
        return "";
    }
    char buffer[ObjectPathBufferSize];
    memoryCopy(buffer, path, length + 1);
    char* dot = stringFindChar(buffer, '.');
    *dot = '\0';
    const char* value = buffer;
    for (char* part = dot + 1; part; part = dot ? dot + 1 : nullptr) {
        dot = stringFindChar(part, '.');
        if (dot) {
            *dot = '\0';
        }
        SimObject* object = Sim::lookupObject(value);
        StringTableEntry field = StringTable::global()->findExisting(part, false);
        if (!object || !part[0] || !field) {
            return ""; // a name never interned is no field of any object
        }
        value = object->getFieldByName(field, nullptr);
    }
    return value;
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
    const Con::NumberText text{S32(value)};
    setVariableValue(name, text.text);
}

void setVariableFloat(const char* name, F32 value) {
    const Con::NumberText text{double(value), "%f"};
    setVariableValue(name, text.text);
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
