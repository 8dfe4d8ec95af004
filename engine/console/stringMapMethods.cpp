// The script methods of StringMap.
#include "console/stringMap.h"

#include "console/callStack.h"
#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "core/log.h"
#include "platform/platformString.h"

namespace {

// Exposes StringMap to script through thin calls on the C++ object, turning position texts into
// numbers and a missing value into the empty text. getKey and getValue go through positionIn,
// import and duplicate through findMapOrReport. The latter has the parent classes of the found
// object climbed, so a class derived from StringMap is accepted as well.
bool isStringMap(const SimObject* object) {
    for (AbstractClassRep* rep = object ? object->getClassRep() : nullptr; rep;
         rep = rep->parentClass()) {
        if (rep == StringMap::getStaticClassRep()) {
            return true;
        }
    }
    return false;
}

// The map named by the text; null, with an error line, when it names none.
StringMap* findMapOrReport(const char* text) {
    SimObject* object = Sim::lookupObject(text);
    // A null object and one of another class both stop here, so the cast below only meets a
    // StringMap.
    if (!isStringMap(object)) {
        Con::logError("Could not find simObject %s - %s", text,
                      Con::getCallStackString(-1, nullptr, 0));
        return nullptr;
    }
    return static_cast<StringMap*>(object);
}

// A position from script text, or -1 when it is outside the map.
S32 positionIn(const StringMap* map, const char* text) {
    S32 index = stringToInt(text);
    // In a map of 3 entries "2" gives 2 and "3" gives -1. On an empty map every position gives -1,
    // so these script calls do not reach the warning in entryAt.
    return index >= 0 && U32(index) < map->size() ? index : -1;
}

} // namespace

// argv[2] is the first script argument, so the counts 4, 4 ask for exactly two, key and value.
ConsoleMethod(StringMap, put, void, 4, 4, "") {
    object->put(argv[2], argv[3]);
}

ConsoleMethod(StringMap, get, const char*, 3, 3, "") {
    // An absent key and a key holding the empty text look alike here; findKey tells them apart
    // with -1.
    const char* value = object->get(argv[2]);
    return value ? value : "";
}

ConsoleMethod(StringMap, remove, void, 3, 3, "") {
    object->remove(argv[2]);
}

ConsoleMethod(StringMap, clear, void, 2, 2, "") {
    object->clear();
}

ConsoleMethod(StringMap, size, S32, 2, 2, "") {
    return S32(object->size());
}

ConsoleMethod(StringMap, getKey, const char*, 3, 3, "") {
    S32 index = positionIn(object, argv[2]);
    return index < 0 ? "" : object->getKey(U32(index));
}

ConsoleMethod(StringMap, getValue, const char*, 3, 3, "") {
    S32 index = positionIn(object, argv[2]);
    return index < 0 ? "" : object->getValue(U32(index));
}

ConsoleMethod(StringMap, findKey, S32, 3, 3, "") {
    return object->findKey(argv[2]);
}

ConsoleMethod(StringMap, findValue, S32, 3, 3, "") {
    return object->findValue(argv[2]);
}

ConsoleMethod(StringMap, forEach, void, 3, 3, "") {
    object->forEach(argv[2]);
}

ConsoleMethod(StringMap, dumpValues, void, 2, 2, "") {
    object->dumpValues();
}

ConsoleMethod(StringMap, import, void, 3, 3, "") {
    if (StringMap* other = findMapOrReport(argv[2])) {
        object->importFrom(other);
    }
}

// A name that finds no map still empties this one.
ConsoleMethod(StringMap, duplicate, void, 3, 3, "") {
    object->duplicateFrom(findMapOrReport(argv[2]));
}
