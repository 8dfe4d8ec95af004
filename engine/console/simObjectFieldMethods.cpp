// The script methods of SimObject over fields and object text.
#include "console/simObject.h"

#include "console/consoleFunctions.h"
#include "console/namespace.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "platform/platformString.h"

namespace {

// Blanks, tabs, line feeds and brackets go; "," becomes "_": "pos[1, 2]" names "pos1_2".
StringTableEntry cleanFieldName(const char* text) {
    Vector<char> name;
    for (; *text; ++text) {
        char c = *text;
        if (c == ' ' || c == '\t' || c == '\n' || c == '[' || c == ']') {
            continue;
        }
        name.pushBack(c == ',' ? '_' : c);
    }
    // Terminates the text for internString, which reads a C string; a name made only of dropped
    // characters still gives a valid empty one.
    name.pushBack('\0');
    return internString(name.data(), false);
}

} // namespace

ConsoleMethod(SimObject, save, bool, 3, 4, "obj.save(fileName [, selectedOnly])") {
    // argv[3] is read only when argc shows it was passed; without it the whole object is written.
    return object->save(argv[2], argc > 3 && stringToBool(argv[3]));
}

ConsoleMethod(SimObject, getFieldValue, const char*, 3, 3, "obj.getFieldValue(fieldName)") {
    // With no index, a declared field of several elements reads as "", as does an unknown name.
    return object->getFieldByName(internString(argv[2], false), nullptr);
}

ConsoleMethod(SimObject, setFieldValue, bool, 4, 4, "obj.setFieldValue(fieldName, value)") {
    // A null index sets element 0 of a declared field.
    object->setFieldByName(internString(argv[2], false), nullptr, argv[3]);
    // True even when nothing was stored, as when the field's set-data callback refuses the value.
    return true;
}

ConsoleMethod(SimObject, hasFieldValue, bool, 3, 3, "obj.hasFieldValue(fieldName)") {
    // "pos[2]" is looked up as pos2, the name dynamicFieldName builds from pos and index 2.
    return object->isField(cleanFieldName(argv[2]), nullptr);
}

ConsoleMethod(SimObject, dump, void, 2, 2, "obj.dump()") {
    Con::logInfo("%s", object->debugString());
    object->dumpFields();
    Namespace::dumpMethods(object->getNamespace());
}

ConsoleMethod(SimObject, dumpFields, void, 2, 2, "obj.dumpFields()") {
    Con::logInfo("%s", object->debugString());
    object->dumpFields();
}
