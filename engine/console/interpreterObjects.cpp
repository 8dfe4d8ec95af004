// The interpreter's object instructions: creating objects and datablocks declared with
// "new" and "datablock", registering and placing them, and reading and writing fields.
#include "console/interpreter.h"

#include "console/consoleVariables.h"
#include "console/declaredObjects.h"
#include "console/scriptEvalState.h"
#include "console/sim.h"
#include "console/scriptNumbers.h"
#include "console/simDatablock.h"
#include "console/simGroup.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

namespace Interpreter {

namespace {

constexpr U32 PreloadErrorSize = 256;

// The index text of the current field, kept whole; empty for none.
Vector<char> gFieldIndex;

// The text of a global, read without the undefined-variable warning.
const char* globalText(const char* name) {
    Dictionary::Entry* entry = gEvalState.globalVars.lookup(internString(name, false));
    return entry ? entry->getStringValue() : "";
}

const char* nameOrEmpty(const SimObject* object) {
    return object->getObjectName() ? object->getObjectName() : "";
}

const char* className(const SimObject* object) {
    return object->getClassRep()->className();
}

// ---- Creation ---------------------------------------------------------------------------

// The datablock of that name in "DataBlockGroup"; null when there is none.
SimObject* findDatablock(const char* name) {
    SimGroup* group = Sim::dataBlockGroup();
    StringTableEntry interned =
        name[0] ? StringTable::global()->findExisting(name, false) : nullptr;
    return group && interned ? group->getNameDictionary().find(interned) : nullptr;
}

// A new instance of the class named, when it is a SimObject (and a datablock with its id
// when asked for one); null, with the instance destroyed, otherwise.
SimObject* instantiate(const Registers& r, const char* name, bool datablock) {
    ConsoleObject* created = AbstractClassRep::createByName(name);
    if (!created) {
        logAt(r, Con::LevelError, "Unable to instantiate non-conobject class %s.", name);
        return nullptr;
    }
    const AbstractClassRep* rep = created->getClassRep();
    if (datablock && !rep->isClassOrSubclassOf(SimDataBlock::getStaticClassRep())) {
        logAt(r, Con::LevelError, "Unable to instantiate non-datablock class %s.", name);
        delete created;
        return nullptr;
    }
    if (!rep->isClassOrSubclassOf(SimObject::getStaticClassRep())) {
        logAt(r, Con::LevelError, "Unable to instantiate non-SimObject class %s.", name);
        delete created;
        return nullptr;
    }
    SimObject* object = static_cast<SimObject*>(created);
    if (datablock && !static_cast<SimDataBlock*>(object)->assignDataBlockId()) {
        delete object;
        return nullptr;
    }
    return object;
}

// A datablock declared again with the same class is updated in place; with another class
// it is left alone and the declaration fails.
SimObject* takeDeclaredObject(const Registers& r, const char* name, const char* objectName,
                              bool datablock) {
    SimObject* existing = datablock ? findDatablock(objectName) : nullptr;
    if (!existing) {
        return instantiate(r, name, datablock);
    }
    if (stringCompareNoCase(className(existing), name) != 0) {
        logAt(r, Con::LevelWarn, "Cannot re-declare data block %s with a different class.",
              objectName);
        return nullptr;
    }
    return existing;
}

void copyFromParent(const Registers& r, SimObject* object, StringTableEntry parentName,
                    const char* name) {
    if (!parentName || !parentName[0]) {
        return;
    }
    if (SimObject* parent = Sim::lookupObject(parentName)) {
        object->assignFieldsFrom(parent);
    } else {
        logAt(r, Con::LevelError, "Unable to find parent object %s for %s.", parentName, name);
    }
}

// argv: class name, object name, then the constructor's arguments. An object that refuses
// its arguments is destroyed, unless it is a datablock declared earlier: that one stays.
SimObject* buildObject(const Registers& r, StringTableEntry parentName, bool datablock, U32 argc,
                       const char** argv) {
    if (argc < 3) {
        raiseFault("an object without class and name");
        return nullptr;
    }
    SimObject* object = takeDeclaredObject(r, argv[1], argv[2], datablock);
    if (!object) {
        return nullptr;
    }
    bool declaredBefore = object->isProperlyAdded();
    copyFromParent(r, object, parentName, argv[1]);
    if (argv[2][0]) {
        object->setObjectName(argv[2]);
    }
    if (!object->processArguments(static_cast<S32>(argc - 3), argv + 3)) {
        if (!declaredBefore) {
            delete object;
        }
        return nullptr;
    }
    if (!datablock) {
        object->setModStaticFields(true);
        object->setModDynamicFields(true);
    }
    return object;
}

// The declaration being run; null, with a fault, when there is none.
ObjectUnderConstruction* innermostObject(Registers& r) {
    if (r.objects.empty()) {
        raiseFault("an object instruction outside an object declaration");
        return nullptr;
    }
    return &r.objects.last();
}

// Ends the innermost declaration; an object it never registered is destroyed.
void popObject(Registers& r) {
    SimObject* object = r.objects.last().object;
    r.objects.popBack();
    if (object && !object->isProperlyAdded()) {
        delete object;
    }
}

// ---- Registration and placement ---------------------------------------------------------

void noteRegisterFailure(const char* name, const char* objectClass) {
    Con::setVariableInt("$RegisterObjectFailFlag", 1);
    const char* previous = globalText("$gRegisterObjectFailList");
    Vector<char> list;
    U32 size = stringLength(previous) + stringLength(name) + stringLength(objectClass) + 3;
    list.setSize(size);
    formatBuffer(list.data(), size, "%s\n%s %s", previous, objectClass, name);
    Con::setVariableValue("$gRegisterObjectFailList", list.data());
}

bool registerObject(const Registers& r, SimObject* object) {
    if (object->addToSim()) {
        return true;
    }
    Con::logErrorIn(Con::LogSystem::General,
                    "%s: Register object failed for object %s of class %s.",
                    r.block->getFileLine(r.opIp), nameOrEmpty(object), className(object));
    noteRegisterFailure(nameOrEmpty(object), className(object));
    delete object;
    return false;
}

bool preloadDatablock(const Registers& r, SimObject* object) {
    char errorText[PreloadErrorSize] = "";
    if (static_cast<SimDataBlock*>(object)->preloadResources(true, errorText, sizeof(errorText))) {
        return true;
    }
    logAt(r, Con::LevelError, "preload failed for %s: %s.", nameOrEmpty(object), errorText);
    object->deleteSelf();
    return false;
}

// False when the object is gone: deleted meanwhile, refused, deleted by its own onAdd or
// failed to preload.
bool registerAndPreload(const Registers& r, const ObjectUnderConstruction& declaration) {
    SimObject* object = declaration.object;
    if (!object) {
        logAt(r, Con::LevelError, "the object being built was deleted before it was added.");
        return false;
    }
    if (!object->isProperlyAdded() && !registerObject(r, object)) {
        return false;
    }
    object = declaration.object;
    return object && (!object->isClassDataBlock() || preloadDatablock(r, object));
}

} // namespace

void discardUnfinishedObjects(Registers& r) {
    while (!r.objects.empty()) {
        popObject(r);
    }
}

void createObject(Registers& r) {
    StringTableEntry parentName = takeIdent(r);
    bool datablock = takeWord(r) != 0;
    U32 failureIp = takeWord(r);
    if (!ownsArgumentFrame(r)) {
        return;
    }
    U32 argc = 0;
    const char** argv = nullptr;
    gStringStack.getArgcArgv(nullptr, &argc, &argv);
    if (gStringStack.overflowed()) {
        return;
    }
    if (SimObject* object = buildObject(r, parentName, datablock, argc, argv)) {
        r.objects.pushBack(object, failureIp);
    } else {
        r.ip = failureIp;
    }
    gStringStack.endCall();
}

// Registers the object being built (a datablock is also preloaded) and places it: a root
// object in "$instantGroup" (or "RootGroup") unless it is in a group already, a child by its
// enclosing object, whose id is on the integer stack. The root's 0 on the integer stack
// becomes its id; a child's id is pushed. On failure the declaration ends.
void addObject(Registers& r) {
    bool atRoot = takeWord(r) != 0;
    ObjectUnderConstruction* declaration = innermostObject(r);
    if (!declaration) {
        return;
    }
    if (!registerAndPreload(r, *declaration)) {
        r.ip = declaration->failureIp;
        r.objects.popBack();
        return;
    }
    SimObject* object = declaration->object;
    if (atRoot) {
        DeclaredObjects::placeAtRoot(object);
        gIntStack.setTop(object->getId());
    } else {
        DeclaredObjects::placeChild(object, gIntStack.top());
        gIntStack.push(object->getId());
    }
}

void endObject(Registers& r) {
    if (takeWord(r) == 0) {
        gIntStack.pop();
    }
    if (innermostObject(r)) {
        popObject(r);
    }
}

// ---- Fields -----------------------------------------------------------------------------

void setCurrentObject(Registers& r) {
    r.currentObject = Sim::lookupObject(gStringStack.getStringValue());
}

void setCurrentObjectById(Registers& r, SimObjectId id) {
    r.currentObject = Sim::lookupObjectById(id);
}

void setCurrentObjectNew(Registers& r) {
    ObjectUnderConstruction* declaration = innermostObject(r);
    r.currentObject = declaration ? declaration->object.getObject() : nullptr;
}

void setCurrentField(Registers& r) {
    setCurrentFieldName(r, takeIdent(r));
}

void setCurrentFieldName(Registers& r, StringTableEntry name) {
    r.currentField = name;
    if (!gFieldIndex.empty()) {
        gFieldIndex.clear();
    }
}

void setCurrentFieldIndex(Registers& r) {
    const char* text = gStringStack.getStringValue();
    U32 length = stringLength(text);
    gFieldIndex.setSize(length + 1);
    stringCopy(gFieldIndex.data(), text);
}

namespace {

const char* fieldIndex() {
    return gFieldIndex.size() > 1 ? gFieldIndex.data() : nullptr;
}

// The current field's text (null without an object or field), with the integer kept beside
// it; the text may be null when the integer is given.
SimObject::FieldValue readField(const Registers& r) {
    SimObject* object = r.currentObject;
    if (!object || !r.currentField) {
        return {nullptr, nullptr};
    }
    return object->getScriptFieldValue(r.currentField, fieldIndex());
}

// The current text becomes the field's value; integer, when given, is the number it is the
// text of. A declared field's type and callbacks may use the text area at the current
// text, so for those the text is first ended and kept below that area.
void writeField(const Registers& r, const S32* integer) {
    SimObject* object = r.currentObject;
    if (!object || !r.currentField) {
        return;
    }
    if (gStringStack.overflowed()) {
        integer = nullptr; // the text may not have been written
    }
    // A number into a field found before: its digits are written there, not read back
    // from the current text.
    if (integer && !fieldIndex() && object->setFoundFieldInteger(r.currentField, *integer)) {
        return;
    }
    const char* text = gStringStack.getStringValue();
    U32 length = text[0] ? gStringStack.length() : 0;
    if (object->setDynamicFieldByName(r.currentField, fieldIndex(), text, length, integer)) {
        return;
    }
    gStringStack.push();
    object->setFieldByName(r.currentField, fieldIndex(), text, integer);
    gStringStack.rewind();
}

} // namespace

void loadFieldUInt(Registers& r) {
    SimObject::FieldValue value = readField(r);
    if (value.integer) {
        gIntStack.push(static_cast<U32>(*value.integer));
        return;
    }
    gIntStack.push(value.text ? static_cast<U32>(stringToInt(value.text)) : 0);
}

void loadFieldFloat(Registers& r) {
    SimObject::FieldValue value = readField(r);
    if (value.integer) {
        gFloatStack.push(static_cast<F32>(*value.integer));
        return;
    }
    gFloatStack.push(value.text ? textToFloat(value.text) : 0.0);
}

// A field holding an integer's text gives it as that integer, so that an object's id read
// from a field finds its object by number and is passed on without its digits.
void loadFieldString(Registers& r) {
    SimObject::FieldValue value = readField(r);
    if (value.integer) {
        gStringStack.setIntValue(*value.integer);
        return;
    }
    gStringStack.setStringValue(value.text ? value.text : "");
}

void saveFieldUInt(Registers& r) {
    S32 value = static_cast<S32>(gIntStack.top());
    gStringStack.setIntValue(value);
    writeField(r, &value);
}

void saveFieldFloat(Registers& r) {
    F64 value = gFloatStack.top();
    setCurrentTextFloat(value);
    S32 whole = 0;
    writeField(r, floatTextIsInteger(value, &whole) ? &whole : nullptr);
}

void saveFieldString(Registers& r) {
    writeField(r, gStringStack.currentInteger());
}

} // namespace Interpreter
