// Fields of a SimObject by name: declared fields of its class (when ModStaticFields is set)
// take precedence over dynamic fields (when ModDynamicFields is set). Also the copying of
// fields between objects and the editor-state fields.
#include "console/simObject.h"

#include "console/consoleBaseType.h"
#include "console/simFieldDictionary.h"
#include "console/typeValidator.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "platform/platformString.h"


namespace {

constexpr U32 PreparedValueSize = 2048;

bool hasData(const AbstractClassRep::Field& field) {
    return field.type >= 0; // group markers and deprecated names hold nothing
}

StringTableEntry lockedName() {
    static StringTableEntry name = internString("locked", false);
    return name;
}

StringTableEntry noShowName() {
    static StringTableEntry name = internString("noShow", false);
    return name;
}

// Whether a dynamic-field entry is what script reaches by its name (without an index) on
// the object that holds it: noted on the entry when found so, it holds while the layout
// generation it was noted in lasts (SimFieldDictionary::layoutGeneration): the entry is
// still the object's entry of that name, and no declared field took the name. A server's
// tick works on a few fields of each of its thousand or so objects; each keeps its own.
// SimObject::getFoundField reads the mark.
void noteFoundEntry(SimFieldDictionary::Entry* entry) {
    entry->reachedIn = SimFieldDictionary::layoutGeneration();
}

} // namespace

const AbstractClassRep::Field* SimObject::findStaticField(StringTableEntry fieldName) const {
    return canModStaticFields() ? getClassRep()->findFieldRecord(fieldName) : nullptr;
}

void* SimObject::fieldAddress(const AbstractClassRep::Field& field) {
    return reinterpret_cast<U8*>(this) + field.offset;
}

// With an index the dynamic name is the field name followed by the whole index text: pos
// and 2 give pos2.
StringTableEntry SimObject::dynamicFieldName(StringTableEntry fieldName, const char* index) const {
    if (!index) {
        return fieldName;
    }
    U32 nameLength = stringLength(fieldName);
    Vector<char> name;
    name.setSize(nameLength + stringLength(index) + 1);
    stringCopy(name.data(), fieldName);
    stringCopy(name.data() + nameLength, index);
    return internString(name.data(), false);
}

void SimObject::setFieldByName(StringTableEntry fieldName, const char* index, const char* value,
                               const S32* integer) {
    if (const AbstractClassRep::Field* field = findStaticField(fieldName)) {
        setStaticField(*field, index, value);
        return;
    }
    setDynamicField(fieldName, index, value, integer);
}

bool SimObject::setDynamicFieldByName(StringTableEntry fieldName, const char* index,
                                      const char* value, U32 length, const S32* integer) {
    SimFieldDictionary::Entry* entry = index ? nullptr : getFoundField(fieldName);
    if (entry && length > 0) {
        mFieldDictionary->setEntryValue(fieldName, entry, value, length, integer);
        return true;
    }
    if (findStaticField(fieldName)) {
        return false;
    }
    if (!canModDynamicFields()) {
        return true;
    }
    if (!mFieldDictionary) {
        mFieldDictionary = new SimFieldDictionary;
    }
    StringTableEntry name = dynamicFieldName(fieldName, index);
    entry = mFieldDictionary->setEntryValue(name, mFieldDictionary->findEntry(name), value, length,
                                            integer);
    if (entry && !index) {
        noteFoundEntry(entry);
    }
    return true;
}

bool SimObject::setFoundFieldInteger(StringTableEntry fieldName, S32 integer) {
    SimFieldDictionary::Entry* entry = getFoundField(fieldName);
    if (!entry) {
        return false;
    }
    SimFieldDictionary::setEntryInteger(entry, integer);
    return true;
}

void SimObject::setDynamicField(StringTableEntry fieldName, const char* index, const char* value,
                                const S32* integer) {
    if (!canModDynamicFields()) {
        return;
    }
    if (!mFieldDictionary) {
        mFieldDictionary = new SimFieldDictionary;
    }
    mFieldDictionary->setValue(dynamicFieldName(fieldName, index), value, integer);
}

// The set-data check sees the text as the type prepares it; the element is then set from
// the text as given. The validator and onStaticModified run even when the index was bad.
void SimObject::setStaticField(const AbstractClassRep::Field& field, const char* index,
                               const char* value) {
    if (!hasData(field)) {
        return;
    }
    S32 element = index ? stringToInt(index) : 0;
    if (element >= 0 && element < field.elementCount) {
        ConsoleBaseType* type = ConsoleBaseType::byTypeId(field.type);
        char prepared[PreparedValueSize];
        const char* text = type ? type->prepareValue(value, prepared, sizeof(prepared)) : value;
        if (!field.setDataFn || field.setDataFn(this, text)) {
            Con::setFieldFromText(field.type, fieldAddress(field), U32(element), 1, &value,
                                  field.enumTable, field.flags);
        }
    }
    if (field.validator) {
        field.validator->validateType(this, fieldAddress(field));
    }
    onStaticModified(field.fieldName);
}

namespace {

// An entry's value; its text null when it keeps an integer whose digits are unwritten and
// the text is not wanted.
SimObject::FieldValue entryValue(SimFieldDictionary::Entry* entry, bool textWanted) {
    if (textWanted) {
        SimFieldDictionary::written(entry);
    }
    return {entry->digitsUnwritten ? nullptr : entry->value,
            entry->hasInteger ? &entry->integer : nullptr};
}

} // namespace

SimObject::FieldValue SimObject::fieldValue(StringTableEntry fieldName, const char* index,
                                            bool textWanted) {
    if (SimFieldDictionary::Entry* found = index ? nullptr : getFoundField(fieldName)) {
        return entryValue(found, textWanted);
    }
    if (const AbstractClassRep::Field* field = findStaticField(fieldName)) {
        return {getStaticField(*field, index), nullptr};
    }
    if (!canModDynamicFields() || !mFieldDictionary) {
        return {"", nullptr};
    }
    SimFieldDictionary::Entry* entry =
        mFieldDictionary->findEntry(dynamicFieldName(fieldName, index));
    if (!entry) {
        return {"", nullptr};
    }
    if (!index) {
        noteFoundEntry(entry);
    }
    return entryValue(entry, textWanted);
}

// Without an index only a field of one element has a value.
const char* SimObject::getStaticField(const AbstractClassRep::Field& field, const char* index) {
    if (!hasData(field)) {
        return "";
    }
    S32 element = index ? stringToInt(index) : -1;
    if (element == -1 && field.elementCount == 1) {
        element = 0;
    }
    if (element < 0 || element >= field.elementCount) {
        return "";
    }
    return elementText(field, U32(element));
}

const char* SimObject::elementText(const AbstractClassRep::Field& field, U32 element) {
    const char* text =
        Con::getFieldText(field.type, fieldAddress(field), element, field.enumTable, field.flags);
    return field.getDataFn ? field.getDataFn(this, text) : text;
}

bool SimObject::isField(StringTableEntry fieldName, const char* index) {
    if (const AbstractClassRep::Field* field = findStaticField(fieldName)) {
        if (!hasData(*field)) {
            return false;
        }
        S32 element = index ? stringToInt(index) : -1;
        return index ? element >= 0 && element < field->elementCount : field->elementCount == 1;
    }
    if (!canModDynamicFields() || !mFieldDictionary) {
        return false;
    }
    return mFieldDictionary->getValue(dynamicFieldName(fieldName, index)) != nullptr;
}

bool SimObject::assignFieldByName(const char* fieldName, const char* value) {
    StringTableEntry name =
        fieldName ? StringTable::global()->findExisting(fieldName, false) : nullptr;
    const AbstractClassRep::Field* field = name ? getClassRep()->findFieldRecord(name) : nullptr;
    if (!field || !hasData(*field) || !value) {
        return false;
    }
    Con::setFieldFromText(field->type, fieldAddress(*field), 0, 1, &value, field->enumTable,
                          field->flags);
    return true;
}

// Each element's text is copied out first: the type's getter may hand out a buffer that
// the setter reuses.
void SimObject::copyDeclaredFields(SimObject* other) {
    for (const AbstractClassRep::Field& field : getClassRep()->fieldList()) {
        if (!hasData(field)) {
            continue;
        }
        for (S32 element = 0; element < field.elementCount; ++element) {
            const char* text = other->elementText(field, U32(element));
            Vector<char> copy;
            copy.setSize(stringLength(text) + 1);
            stringCopy(copy.data(), text);
            const char* value = copy.data();
            if (!field.setDataFn || field.setDataFn(this, value)) {
                Con::setFieldFromText(field.type, fieldAddress(field), U32(element), 1, &value,
                                      field.enumTable, field.flags);
            }
        }
    }
}

void SimObject::assignFieldsFrom(SimObject* other) {
    if (!other || other == this) {
        return;
    }
    if (other->getClassRep() == getClassRep()) {
        copyDeclaredFields(other);
    }
    if (other->mFieldDictionary) {
        if (!mFieldDictionary) {
            mFieldDictionary = new SimFieldDictionary;
        }
        mFieldDictionary->assignFrom(*other->mFieldDictionary);
    }
}

// The editor state is kept whether or not script may set dynamic fields.
void SimObject::setEditorField(StringTableEntry name, const char* value) {
    if (!mFieldDictionary) {
        mFieldDictionary = new SimFieldDictionary;
    }
    mFieldDictionary->setValue(name, value);
}

bool SimObject::editorField(StringTableEntry name) const {
    const char* value = mFieldDictionary ? mFieldDictionary->getValue(name) : nullptr;
    return value && stringToBool(value);
}

void SimObject::setLocked(bool locked) {
    setEditorField(lockedName(), locked ? "true" : "false");
}

bool SimObject::isLocked() {
    return editorField(lockedName());
}

void SimObject::setNoShow(bool noShow) {
    setEditorField(noShowName(), noShow ? "1" : "0");
}

bool SimObject::isNoShow() {
    return editorField(noShowName());
}
