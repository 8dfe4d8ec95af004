// The class list, console start-up of the classes, class-id numbering, creation, and the
// field declarations classes make while they start.
#include "console/consoleObject.h"

#include "console/namespace.h"
#include "console/typeValidator.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

#include <cstdint>

// Keeps the list of class descriptions and turns it into usable classes at start-up. Constructors
// only link a description in; initAllClasses then binds namespaces, lets each class declare its
// fields into one shared list, copies that list into the class with a hash index, and finally
// numbers the classes by group and type. Creation by id therefore needs initAllClasses to have
// run, while creation by name walks the class list alone.
AbstractClassRep* AbstractClassRep::smClassList = nullptr;

namespace {

// The classes of each (group, type) in id order, and the bits of their ids.
Vector<AbstractClassRep*> gClassTables[AbstractClassRep::ClassGroupCount]
                                      [AbstractClassRep::ClassTypeCount];
// Filled together with the table of the same group and type, and zero while that table is empty.
U32 gClassIdBits[AbstractClassRep::ClassGroupCount][AbstractClassRep::ClassTypeCount];

// The sorted elements are themselves pointers, hence the double indirection. Ordering by name
// makes ids independent of the order in which the descriptions were constructed.
S32 compareClassNames(const void* a, const void* b) {
    const AbstractClassRep* left = *static_cast<AbstractClassRep* const*>(a);
    const AbstractClassRep* right = *static_cast<AbstractClassRep* const*>(b);
    return stringCompare(left->className(), right->className());
}

// Both table arrays are indexed without further checks, so lookups with a caller's numbers pass
// through here first.
bool isTable(U32 group, U32 type) {
    return group < AbstractClassRep::ClassGroupCount && type < AbstractClassRep::ClassTypeCount;
}

// The declarations of the class being started; initAllClasses moves them into its list.
Vector<AbstractClassRep::Field> gFieldsUnderConstruction;

} // namespace

// An id of -1 means not numbered. It stays so for groups missing from groupMask, since numbering
// sets only the groups a class belongs to.
AbstractClassRep::AbstractClassRep(const char* name, U32 groupMask, S32 classType,
                                   S32 eventDirection, AbstractClassRep* parent)
    : mClassGroupMask(groupMask), mClassType(classType),
      mEventDirection(eventDirection), mClassId{-1, -1, -1, -1}, mClassName(name),
      mParentClass(parent) {
    linkIntoClassList(this);
}

namespace {
// The class createByName found last: scripts make many objects of one class in a row.
AbstractClassRep* gLastCreatedClass = nullptr;
} // namespace

void AbstractClassRep::linkIntoClassList(AbstractClassRep* rep) {
    rep->mNextClass = smClassList;
    smClassList = rep;
    // The new class now stands at the head of the list and would be found first, so a remembered
    // class of the same name must not hide it.
    gLastCreatedClass = nullptr;
}

// Both namespaces must be set already, which the first loop of initAllClasses sees to. A class
// without a parent is left unlinked.
void AbstractClassRep::linkParentNamespace() {
    if (mParentClass) {
        Con::setNamespaceParent(mParentClass->mNamespace, mNamespace);
    }
}

// Hashes the address of the name, not its letters, so the name must be interned. The top bits of
// the product are kept: with a shift of 58 the place lies in 0 to 63. The shift is valid only
// while an index exists.
U32 AbstractClassRep::fieldIndexPlace(StringTableEntry fieldName) const {
    U64 key = static_cast<U64>(reinterpret_cast<std::uintptr_t>(fieldName));
    return static_cast<U32>((key * 0x9E3779B97F4A7C15ull) >> mFieldIndexShift);
}

// A class with more records than the index can number keeps no index and is searched.
void AbstractClassRep::indexFields() {
    mFieldIndex.clear();
    mFieldIndexShift = 0;
    // Slots are 16 bits wide and hold position plus one, with 0 for an empty slot, so larger lists
    // cannot be numbered.
    if (mFieldList.empty() || mFieldList.size() >= U16_MAX) {
        return;
    }
    U32 bits = 1;
    // At least four slots per record keep probe runs short and guarantee empty slots, which end a
    // failed search. Ten fields need 40, so bits becomes 6, giving 64 slots and a shift of 58.
    while ((1u << bits) < 4 * mFieldList.size()) {
        ++bits;
    }
    mFieldIndex.setSize(1u << bits);
    memorySet(mFieldIndex.data(), 0, mFieldIndex.size() * sizeof(U16));
    mFieldIndexShift = 64 - bits;
    U32 mask = (1u << bits) - 1;
    for (U32 i = 0; i < mFieldList.size(); ++i) {
        U32 place = fieldIndexPlace(mFieldList[i].fieldName);
        // Probing stops at an empty slot or at a record of the same name. In the latter case
        // nothing is stored, so the first of several equal names wins, just as in the plain
        // search.
        while (mFieldIndex[place] != 0 &&
               mFieldList[mFieldIndex[place] - 1].fieldName != mFieldList[i].fieldName) {
            place = (place + 1) & mask;
        }
        if (mFieldIndex[place] == 0) {
            mFieldIndex[place] = static_cast<U16>(i + 1);
        }
    }
}

// Names are compared by address, so an uninterned text is not found even if its letters match. The
// result points into the class's own list and holds only until that list changes.
const AbstractClassRep::Field* AbstractClassRep::findFieldRecord(StringTableEntry fieldName) const {
    if (mFieldIndex.empty()) {
        for (const Field& field : mFieldList) {
            if (field.fieldName == fieldName) {
                return &field;
            }
        }
        return nullptr;
    }
    U32 mask = mFieldIndex.size() - 1;
    // Follows the same probe path as indexFields, wrapping at the end of the table. It has no
    // other bound: the empty slots left there make it stop.
    for (U32 place = fieldIndexPlace(fieldName);; place = (place + 1) & mask) {
        U32 index = mFieldIndex[place];
        if (index == 0) {
            return nullptr;
        }
        if (mFieldList[index - 1].fieldName == fieldName) {
            return &mFieldList[index - 1];
        }
    }
}

// A class counts as a subclass of itself; a null base gives false.
bool AbstractClassRep::isClassOrSubclassOf(const AbstractClassRep* base) const {
    for (const AbstractClassRep* rep = this; rep; rep = rep->mParentClass) {
        if (rep == base) {
            return true;
        }
    }
    return false;
}

// Every namespace exists before any class links to its parent's.
void AbstractClassRep::initAllClasses() {
    for (AbstractClassRep* rep = smClassList; rep; rep = rep->mNextClass) {
        rep->mNamespace = Con::namespaceByName(rep->mClassName);
        rep->mNamespace->setClassRep(rep);
    }
    for (AbstractClassRep* rep = smClassList; rep; rep = rep->mNextClass) {
        // The list is shared by all classes, so leftovers from earlier declarations must not slip
        // into this class.
        gFieldsUnderConstruction.clear();
        rep->initClass();
        rep->mFieldList = gFieldsUnderConstruction;
        // The index stores positions in mFieldList, so it is built only once the list is complete.
        rep->indexFields();
        gFieldsUnderConstruction.clear();
    }
    for (U32 group = 0; group < ClassGroupCount; ++group) {
        for (U32 type = 0; type < ClassTypeCount; ++type) {
            numberClassTable(group, type);
        }
    }
}

// Ids are positions in the name-sorted table. Classes Camera, Item and Player get 0, 1 and 2, and
// the table gets 2 id bits. A class whose group mask is 5 enters the tables of groups 0 and 2 and
// has a separate id in each.
void AbstractClassRep::numberClassTable(U32 group, U32 type) {
    Vector<AbstractClassRep*>& table = gClassTables[group][type];
    table.clear();
    for (AbstractClassRep* rep = smClassList; rep; rep = rep->mNextClass) {
        if (rep->mClassType == S32(type) && (rep->mClassGroupMask & (1u << group))) {
            table.pushBack(rep);
        }
    }
    sortArray(table.data(), table.size(), sizeof(AbstractClassRep*), &compareClassNames);
    for (U32 id = 0; id < table.size(); ++id) {
        table[id]->mClassId[group] = S32(id);
    }
    gClassIdBits[group][type] = idBitsForCount(table.size());
}

// Afterwards lookups by id give null and counts give 0 until the classes are numbered again. The
// ids stored in the classes themselves stay as they were.
void AbstractClassRep::freeClassTables() {
    for (U32 group = 0; group < ClassGroupCount; ++group) {
        for (U32 type = 0; type < ClassTypeCount; ++type) {
            gClassTables[group][type].clear();
            gClassIdBits[group][type] = 0;
        }
    }
}

ConsoleObject* AbstractClassRep::create(U32 group, U32 type, U32 id) {
    AbstractClassRep* rep = findClassById(group, type, id);
    if (!rep) {
        Con::logInfo("AbstractClassRep::create() - Class id out of range.");
        return nullptr;
    }
    return rep->create();
}

// Tries the remembered class, then an exact match, then one ignoring case, so an exact spelling
// beats a class differing only in case. Gives null for a null or unknown name.
ConsoleObject* AbstractClassRep::createByName(const char* name) {
    if (!name) {
        return nullptr;
    }
    if (gLastCreatedClass && stringCompare(gLastCreatedClass->mClassName, name) == 0) {
        return gLastCreatedClass->create();
    }
    for (AbstractClassRep* rep = smClassList; rep; rep = rep->mNextClass) {
        if (stringCompare(rep->mClassName, name) == 0) {
            gLastCreatedClass = rep;
            return rep->create();
        }
    }
    // Script names reach here interned, in the spelling the string table saw first ("camera"
    // interned by other code turns "new Camera" into "camera"): a class whose name differs
    // only in case is the one meant.
    for (AbstractClassRep* rep = smClassList; rep; rep = rep->mNextClass) {
        if (stringCompareNoCase(rep->mClassName, name) == 0) {
            // Not remembered: the shortcut above compares case too, so this spelling would miss it
            // next time anyway.
            return rep->create();
        }
    }
    return nullptr;
}

// Gives null for a group, type or id out of range, so callers may pass unchecked numbers.
AbstractClassRep* AbstractClassRep::findClassById(U32 group, U32 type, U32 id) {
    if (!isTable(group, type) || id >= gClassTables[group][type].size()) {
        return nullptr;
    }
    return gClassTables[group][type][id];
}

U32 AbstractClassRep::classCount(U32 group, U32 type) {
    return isTable(group, type) ? gClassTables[group][type].size() : 0;
}

U32 AbstractClassRep::classIdBits(U32 group, U32 type) {
    return isTable(group, type) ? gClassIdBits[group][type] : 0;
}

// The position of the highest set bit of the smallest power of two not below count + 1.
U32 AbstractClassRep::idBitsForCount(U32 count) {
    if (count == 0) {
        return 0;
    }
    // From here on the next power of two above count would be 2 to the 32nd, which a U32 cannot
    // hold.
    if (count >= 0x80000000u) {
        return 32;
    }
    // For 3 classes this is the log of 4, so 2 bits; for 4 classes the power is 8, so 3 bits.
    return U32(floorLog2(nextPowerOfTwo(count + 1)));
}

namespace {

// Installed where a field has no setter of its own, so data fields carry a callable function
// instead of null.
bool defaultSetData(ConsoleObject*, const char*) {
    return true;
}

const char* defaultGetData(ConsoleObject*, const char* data) {
    return data;
}

StringTableEntry internOrNull(const char* text) {
    return text ? internString(text, false) : nullptr;
}

// Starts zeroed, so members not set here, such as validator and groupName, stay null unless the
// caller fills them in.
AbstractClassRep::Field dataField(const char* name, S32 type, U32 offset, S32 elementCount,
                                  const EnumTable* enumTable, const char* docs) {
    AbstractClassRep::Field field = {};
    field.fieldName = internString(name, false);
    field.docs = internOrNull(docs);
    field.type = type;
    field.offset = offset;
    field.elementCount = elementCount;
    field.enumTable = enumTable;
    field.setDataFn = &defaultSetData;
    field.getDataFn = &defaultGetData;
    return field;
}

// The group name with every space made "_", then the suffix; interned.
StringTableEntry groupMarkerName(const char* groupName, const char* suffix) {
    // "Render Options" with "_begingroup" becomes "Render_Options_begingroup". The extra character
    // allocated is for the terminator that stringCopy writes.
    U32 nameLength = stringLength(groupName);
    Vector<char> text;
    text.setSize(nameLength + stringLength(suffix) + 1);
    for (U32 i = 0; i < nameLength; ++i) {
        text[i] = groupName[i] == ' ' ? '_' : groupName[i];
    }
    stringCopy(text.data() + nameLength, suffix);
    return internString(text.data(), false);
}

} // namespace

// Appends to the class being started, so it takes effect only when called from within initClass;
// initAllClasses clears anything declared outside it.
void ConsoleObject::declareField(const char* name, S32 type, U32 offset, S32 elementCount,
                                 const EnumTable* enumTable, const char* docs) {
    gFieldsUnderConstruction.pushBack(dataField(name, type, offset, elementCount, enumTable, docs));
}

void ConsoleObject::declareScalarField(const char* name, S32 type, U32 offset, const char* docs) {
    declareField(name, type, offset, 1, nullptr, docs);
}

void ConsoleObject::declareAccessorFieldArray(const char* name, S32 type, U32 offset,
                                              SetDataFn setDataFn, GetDataFn getDataFn,
                                              S32 elementCount, const EnumTable* enumTable,
                                              const char* docs) {
    AbstractClassRep::Field field = dataField(name, type, offset, elementCount, enumTable, docs);
    // A null accessor selects the default, so a caller may supply just one of the two.
    field.setDataFn = setDataFn ? setDataFn : &defaultSetData;
    field.getDataFn = getDataFn ? getDataFn : &defaultGetData;
    gFieldsUnderConstruction.pushBack(field);
}

void ConsoleObject::declareAccessorField(const char* name, S32 type, U32 offset,
                                         SetDataFn setDataFn, GetDataFn getDataFn,
                                         const char* docs) {
    declareAccessorFieldArray(name, type, offset, setDataFn, getDataFn, 1, nullptr, docs);
}

void ConsoleObject::declareValidatedField(const char* name, S32 type, U32 offset,
                                          TypeValidator* validator, const char* docs) {
    AbstractClassRep::Field field = dataField(name, type, offset, 1, nullptr, docs);
    field.validator = validator;
    if (validator) {
        // The size before the push is the position this record is about to take.
        validator->setFieldIndex(S32(gFieldsUnderConstruction.size()));
    }
    gFieldsUnderConstruction.pushBack(field);
}

// Keeps the name known without any data behind it: offset and element count stay 0 and both
// accessors stay null, so the type must be checked before they are used.
void ConsoleObject::declareDeprecatedField(const char* name) {
    AbstractClassRep::Field field = {};
    field.fieldName = internString(name, false);
    field.type = AbstractClassRep::DeprecatedFieldType;
    gFieldsUnderConstruction.pushBack(field);
}

// Removes the first declaration matching in any case and reports whether there was one. Fields of
// classes already started are out of its reach.
bool ConsoleObject::undeclareField(const char* name) {
    for (U32 i = 0; i < gFieldsUnderConstruction.size(); ++i) {
        if (stringCompareNoCase(gFieldsUnderConstruction[i].fieldName, name) == 0) {
            gFieldsUnderConstruction.eraseAt(i);
            return true;
        }
    }
    return false;
}

// The group is a marker record in the same list as the fields, so declaration order decides which
// fields lie inside it. groupName keeps the spaces that fieldName has replaced.
void ConsoleObject::beginFieldGroup(const char* groupName, const char* docs) {
    AbstractClassRep::Field field = {};
    field.fieldName = groupMarkerName(groupName, "_begingroup");
    field.groupName = internString(groupName, false);
    field.docs = internOrNull(docs);
    field.type = AbstractClassRep::StartGroupFieldType;
    field.setDataFn = &defaultSetData;
    field.getDataFn = &defaultGetData;
    gFieldsUnderConstruction.pushBack(field);
}

// Pass the same name as to beginFieldGroup to get a matching groupName; nothing here checks the
// pairing. Unlike the begin marker, this one has null accessors.
void ConsoleObject::endFieldGroup(const char* groupName) {
    AbstractClassRep::Field field = {};
    field.fieldName = groupMarkerName(groupName, "_endgroup");
    field.groupName = internString(groupName, false);
    field.type = AbstractClassRep::EndGroupFieldType;
    gFieldsUnderConstruction.pushBack(field);
}
