// Script functions over objects and the script methods of SimObject.
#include "console/simObject.h"

#include "console/consoleFunctions.h"
#include "console/namespace.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

namespace {

// The namespace of a name outside every package, without creating one; null when none.
Namespace* findNamespace(const char* name) {
    // A name that was never interned cannot belong to a namespace, so a failed lookup stops the
    // loop before its first pass. Interned strings are shared, which is why comparing pointers
    // below is enough.
    StringTableEntry interned = StringTable::global()->findExisting(name, false);
    for (Namespace* space = Namespace::first(); interned && space; space = space->next()) {
        if (space->name() == interned && !space->package()) {
            return space;
        }
    }
    return nullptr;
}

// The return buffer gets one character beyond the text's length for the terminator. text must not
// be null, so getDebugString() puts "" in its place first.
const char* copyToReturnBuffer(const char* text) {
    U32 length = stringLength(text);
    char* buffer = Con::allocReturnString(length + 1);
    stringCopy(buffer, text);
    return buffer;
}

// Scripts receive a number even when there is no object: nameToID(), getGroup() and getSpace() all
// answer -1 for null.
S32 idOrMinusOne(const SimObject* object) {
    return object ? S32(object->getId()) : -1;
}

} // namespace

ConsoleFunction(nameToID, S32, 2, 2, "nameToID(object)") {
    return idOrMinusOne(Sim::lookupObject(argv[1]));
}

// An integer not negative is an id; "0" names no object.
ConsoleFunctionArguments(isObject, bool, 2, 2, "isObject(object)") {
    // Integers from 1 up are looked up by id alone, and 0 answers false without a lookup. A
    // negative number such as -5 falls through and is tried as text.
    if (args.isInteger(1) && args.integer(1) >= 0) {
        return args.integer(1) != 0 && Sim::lookupObjectById(SimObjectId(args.integer(1)));
    }
    const char* text = args.text(1);
    if (!text[0] || stringCompare(text, "0") == 0) {
        return false;
    }
    return Sim::lookupObject(text) != nullptr;
}

ConsoleFunction(classHasMethod, bool, 3, 3, "classHasMethod(className, methodName)") {
    // Both lookups find only what already exists, so asking about an unknown class or method adds
    // neither a namespace nor a string. Either one missing gives false.
    Namespace* space = findNamespace(argv[1]);
    StringTableEntry method = StringTable::global()->findExisting(argv[2], false);
    return space && method && space->lookupEntry(method);
}

ConsoleMethod(SimObject, setName, void, 3, 3, "obj.setName(name)") {
    object->setObjectName(argv[2]);
}

ConsoleMethod(SimObject, getName, const char*, 2, 2, "obj.getName()") {
    // An object without a name gives an empty string, so scripts are never handed a null pointer.
    return object->getObjectName() ? object->getObjectName() : "";
}

ConsoleMethod(SimObject, getDebugString, const char*, 2, 2, "obj.getDebugString()") {
    const char* text = object->debugString();
    return copyToReturnBuffer(text ? text : "");
}

ConsoleMethod(SimObject, getClassName, const char*, 2, 2, "obj.getClassName()") {
    return object->getClassRep()->className();
}

ConsoleMethod(SimObject, setInternalName, void, 3, 3, "obj.setInternalName(name)") {
    object->setInternalNameText(argv[2]);
}

ConsoleMethod(SimObject, getInternalName, const char*, 2, 2, "obj.getInternalName()") {
    return object->getInternalNameText() ? object->getInternalNameText() : "";
}

ConsoleMethodArguments(SimObject, getId, S32, 2, 2, "obj.getId()") {
    return S32(object->getId());
}

ConsoleMethod(SimObject, setId, void, 3, 3, "obj.setId(id)") {
    object->setId(stringToUnsigned(argv[2], nullptr, 10));
}

ConsoleMethod(SimObject, isMemberOfClass, bool, 3, 3, "obj.isMemberOfClass(className)") {
    // The walk starts at the object's own class and climbs through its parents, so the class
    // itself counts as well as its bases. Case is ignored: "simset" matches SimSet.
    for (AbstractClassRep* rep = object->getClassRep(); rep; rep = rep->parentClass()) {
        if (stringCompareNoCase(rep->className(), argv[2]) == 0) {
            return true;
        }
    }
    return false;
}

ConsoleMethod(SimObject, getGroup, S32, 2, 2, "obj.getGroup()") {
    return idOrMinusOne(object->getGroup());
}

ConsoleMethod(SimObject, getSpace, S32, 2, 2, "obj.getSpace()") {
    return idOrMinusOne(object->findEnclosingSpace());
}

ConsoleMethodArguments(SimObject, delete, void, 2, 2, "obj.delete()") {
    object->deleteSelf();
}

ConsoleMethod(SimObject, dumpMethods, void, 2, 2, "obj.dumpMethods()") {
    Con::logInfo("%s", object->debugString());
    Namespace::dumpMethods(object->getNamespace());
}

ConsoleMethod(SimObject, dumpNamespaces, void, 2, 2, "obj.dumpNamespaces()") {
    Con::logInfo("%s", object->debugString());
    // An object may have no namespace; the debug line is then the whole output.
    if (object->getNamespace()) {
        Con::logInfo("%s", Namespace::describeChain(object->getNamespace()));
    }
}

ConsoleMethod(SimObject, hasMethod, bool, 3, 3, "obj.hasMethod(name)") {
    return object->hasMethod(argv[2]);
}

ConsoleMethod(SimObject, getType, S32, 2, 2, "obj.getType()") {
    // The mask reaches scripts as a signed number, so one with bit 31 set reads as negative.
    return S32(object->getTypeMask());
}

ConsoleMethod(SimObject, getNamespaceList, const char*, 2, 2, "obj.getNamespaceList()") {
    Namespace* space = object->getNamespace();
    return space ? Namespace::describeChain(space) : "";
}

// The namespace of the object's name, below its class namespace, becomes its namespace.
ConsoleMethod(SimObject, allowInstanceMethods, bool, 2, 2, "obj.allowInstanceMethods()") {
    // Without a name there is no instance namespace to use, and the object is left unchanged.
    StringTableEntry name = object->getObjectName();
    if (!name || !name[0]) {
        return false;
    }
    Namespace* instance = Con::namespaceByName(name);
    // The parent is the namespace of the object's class, not the one the object uses now, which is
    // where this differs from bindClassName(). Linking comes first: if it is refused, the object
    // keeps its present namespace.
    if (!Con::setNamespaceParent(object->getClassRep()->nameSpace(), instance)) {
        return false;
    }
    object->setNamespace(instance);
    return true;
}

ConsoleMethod(SimObject, bindClassName, bool, 3, 3, "obj.bindClassName(namespaceName)") {
    Namespace* bound = Con::namespaceByName(argv[2]);
    // The new namespace goes below the object's current one, so successful calls stack up. An
    // object in C bound to A and then to B ends in B, with A as B's parent and C as A's. A refused
    // link leaves the object where it was.
    if (!Con::setNamespaceParent(object->getNamespace(), bound)) {
        return false;
    }
    object->setNamespace(bound);
    Namespace::invalidateTables();
    return true;
}

ConsoleMethod(SimObject, getDoCallbackOnGroupAddRemove, bool, 2, 2,
              "obj.getDoCallbackOnGroupAddRemove()") {
    return object->getGroupCallbacks();
}

ConsoleMethod(SimObject, setDoCallbackOnGroupAddRemove, void, 3, 3,
              "obj.setDoCallbackOnGroupAddRemove(on)") {
    object->setGroupCallbacks(stringToBool(argv[2]));
}

// Makes one script method for a class name: SimSet gives isClassSimSet, which forwards to
// object->isClassSimSet() and has the usage text "obj.isClassSimSet()".
#define SIM_OBJECT_CLASS_TEST_METHOD(name)                                                         \
    ConsoleMethod(SimObject, isClass##name, bool, 2, 2, "obj.isClass" #name "()") {                \
        return object->isClass##name();                                                            \
    }
// The list macro applies the definition above to its entries, so a class added to that list gains
// its script method without an edit here.
SIM_OBJECT_CLASS_TESTS(SIM_OBJECT_CLASS_TEST_METHOD)
#undef SIM_OBJECT_CLASS_TEST_METHOD
