// The script methods of ManagerRequest: the reply map by key and by position.
#include "game/net/managerRequest.h"

#include "console/consoleFunctions.h"
#include "platform/platformString.h"

namespace {

// A position from script text; one past the map for a negative number.
U32 positionFrom(const ManagerRequest* request, const char* text) {
    // The map's size is the first position outside it: "-1" on a map of 3 pairs becomes 3, for
    // which getKeyAt and getValueAt return "".
    const S32 index = stringToInt(text);
    return index < 0 ? request->size() : U32(index);
}

} // namespace

// The counts 3, 3 include two leading entries, so the script's first argument is argv[2].
ConsoleMethod(ManagerRequest, hasKey, bool, 3, 3, "obj.hasKey(key)") {
    return object->hasKey(argv[2]);
}

// An absent key and a key stored with an empty value both give ""; hasKey tells them apart.
ConsoleMethod(ManagerRequest, getValue, const char*, 3, 3, "obj.getValue(key)") {
    return object->getValue(argv[2]);
}

ConsoleMethod(ManagerRequest, getValueBool, const char*, 3, 3, "obj.getValueBool(key)") {
    return object->getValueBool(argv[2]);
}

// The pair goes into the same map as the reply, so the next fresh start clears it too.
ConsoleMethod(ManagerRequest, putValue, void, 4, 4, "obj.putValue(key, value)") {
    object->putValue(argv[2], argv[3]);
}

ConsoleMethod(ManagerRequest, size, S32, 2, 2, "obj.size()") {
    return S32(object->size());
}

ConsoleMethod(ManagerRequest, getNumValues, S32, 2, 2, "obj.getNumValues()") {
    return S32(object->size());
}

// Positions follow key order, so adding a key can shift them: with "a" and "c" stored, adding "b"
// moves "c" from 1 to 2.
ConsoleMethod(ManagerRequest, getKey, const char*, 3, 3, "obj.getKey(index)") {
    return object->getKeyAt(positionFrom(object, argv[2]));
}

ConsoleMethod(ManagerRequest, getKeyByIndex, const char*, 3, 3, "obj.getKeyByIndex(index)") {
    return object->getKeyAt(positionFrom(object, argv[2]));
}

ConsoleMethod(ManagerRequest, getValueByIndex, const char*, 3, 3, "obj.getValueByIndex(index)") {
    return object->getValueAt(positionFrom(object, argv[2]));
}

// Empties the map only; a partial line waiting in mCarry stays and is still completed by the next
// delivery.
ConsoleMethod(ManagerRequest, clearValues, void, 2, 2, "obj.clearValues()") {
    object->clearValues();
}

ConsoleMethod(ManagerRequest, dumpValues, void, 2, 2, "obj.dumpValues()") {
    object->dumpValues();
}
