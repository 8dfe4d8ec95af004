// The console type registry.
#include "console/consoleBaseType.h"

#include "core/vector.h"

// Registers console types and converts fields through them. Each constructed descriptor links
// itself into a list and takes the next id; byTypeId turns that list into a table indexed by id,
// and the field functions use it to find the descriptor that reads or writes the element.
ConsoleBaseType* ConsoleBaseType::smTypeList = nullptr;
S32 ConsoleBaseType::smTypeCount = 0;

namespace {
Vector<ConsoleBaseType*> gTypeTable;
}

ConsoleBaseType::ConsoleBaseType(S32 valueSize, S32* typeIdOut, const char* typeName)
    : mNextType(smTypeList), mTypeId(smTypeCount++), mValueSize(valueSize),
      mTypeName(typeName) {
    smTypeList = this;
    if (typeIdOut) {
        *typeIdOut = mTypeId;
    }
}

void ConsoleBaseType::buildTypeTable() {
    // The extra slot stays null and makes the size nonzero even without types, so a built table
    // differs from an empty one.
    gTypeTable.setSize(static_cast<U32>(smTypeCount) + 1);
    for (U32 i = 0; i < gTypeTable.size(); ++i) {
        gTypeTable[i] = nullptr;
    }
    for (ConsoleBaseType* type = smTypeList; type; type = type->mNextType) {
        gTypeTable[static_cast<U32>(type->mTypeId)] = type;
    }
}

ConsoleBaseType* ConsoleBaseType::byTypeId(S32 typeId) {
    // A type registered after the build changes the expected size, say from 4 to 5, and forces a
    // rebuild.
    if (gTypeTable.size() != static_cast<U32>(smTypeCount) + 1) {
        buildTypeTable();
    }
    if (typeId < 0 || static_cast<U32>(typeId) >= gTypeTable.size()) {
        return nullptr;
    }
    return gTypeTable[static_cast<U32>(typeId)];
}

namespace Con {

void setFieldFromText(S32 typeId, void* base, U32 index, S32 argc, const char** argv,
                      const EnumTable* table, U32 flagMask) {
    ConsoleBaseType* type = ConsoleBaseType::byTypeId(typeId);
    if (!type) {
        return;
    }
    // The value size is the array stride: index 2 of a 4-byte type lies 8 bytes past base.
    U8* data = static_cast<U8*>(base) + static_cast<std::size_t>(index) * type->valueSize();
    type->setData(data, argc, argv, table, flagMask);
}

const char* getFieldText(S32 typeId, void* base, U32 index, const EnumTable* table,
                         U32 flagMask) {
    ConsoleBaseType* type = ConsoleBaseType::byTypeId(typeId);
    if (!type) {
        return "";
    }
    U8* data = static_cast<U8*>(base) + static_cast<std::size_t>(index) * type->valueSize();
    return type->getData(data, table, flagMask);
}

} // namespace Con
