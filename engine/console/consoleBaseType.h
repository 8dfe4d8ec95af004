// ConsoleBaseType: converts between the text script sees and a native value in memory.
// Every declared field and every native variable bound to a script global has one. Each
// type is one static descriptor that registers itself before main and receives an id.
#pragma once

#include "platform/types.h"

// The labels of an enumerated field.
struct EnumTable {
    struct Value {
        S32 index;
        const char* label;
    };
    S32 count;
    const Value* table;
};

class ConsoleBaseType {
public:
    ConsoleBaseType(S32 valueSize, S32* typeIdOut, const char* typeName);
    virtual ~ConsoleBaseType() = default;

    virtual void setData(void* data, S32 argc, const char** argv, const EnumTable* table,
                         U32 flagMask) = 0;
    virtual const char* getData(void* data, const EnumTable* table, U32 flagMask) = 0;
    virtual const char* getTypeClassName() = 0;
    virtual bool isDatablockType() { return false; }
    // Lets a type rewrite a value before it is set; returns the text to store.
    virtual const char* prepareValue(const char* text, char* buffer, U32 bufferSize) {
        return text;
    }

    S32 typeId() const { return mTypeId; }
    S32 valueSize() const { return mValueSize; }
    const char* typeName() const { return mTypeName; }
    const char* inspectorFieldType() const { return mInspectorFieldType; }
    void setInspectorFieldType(const char* name) { mInspectorFieldType = name; }
    ConsoleBaseType* nextType() const { return mNextType; }

    static ConsoleBaseType* typeList() { return smTypeList; }
    // Builds the id table; console start-up calls it once every type is registered.
    static void buildTypeTable();
    // Null for an id no descriptor has.
    static ConsoleBaseType* byTypeId(S32 typeId);

private:
    ConsoleBaseType* mNextType;
    S32 mTypeId;
    S32 mValueSize;
    const char* mTypeName;
    const char* mInspectorFieldType = nullptr;

    static ConsoleBaseType* smTypeList;
    static S32 smTypeCount;
};

namespace Con {
void setFieldFromText(S32 typeId, void* base, U32 index, S32 argc, const char** argv,
                      const EnumTable* table, U32 flagMask);
const char* getFieldText(S32 typeId, void* base, U32 index, const EnumTable* table,
                         U32 flagMask);
} // namespace Con
