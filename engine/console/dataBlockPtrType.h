// DataBlockPtrType: the console type of a field that points at a datablock of one class (or
// of a subclass). Each datablock class that fields point at has one, named "Type" + class +
// "Ptr", declared by one line beside the class and one in its source file:
//
//     DECLARE_DATABLOCK_PTR_TYPE(DebrisData);    // in the header, after the class
//     IMPLEMENT_DATABLOCK_PTR_TYPE(DebrisData);  // in the source file
//
// The object inspector builds its datablock choosers from isDatablockType and the class
// name that getTypeClassName gives.
#pragma once

#include "console/consoleBaseType.h"
#include "console/simDatablock.h"

#include <type_traits>

class DataBlockPtrType : public ConsoleBaseType {
public:
    // The class representation is only linked to here: it may not be constructed yet.
    DataBlockPtrType(S32* typeIdOut, const char* typeName, AbstractClassRep* dataBlockClass);

    // The empty text stores null; a text naming no datablock of the class stores null and
    // logs that it is not a member.
    void setData(void* data, S32 argc, const char** argv, const EnumTable* table,
                 U32 flagMask) override;
    // The datablock's name, its id when unnamed, the empty text for null.
    const char* getData(void* data, const EnumTable* table, U32 flagMask) override;
    const char* getTypeClassName() override;
    bool isDatablockType() override { return true; }
    AbstractClassRep* dataBlockClass() const { return mDataBlockClass; }

private:
    AbstractClassRep* mDataBlockClass;
};

#define DECLARE_DATABLOCK_PTR_TYPE(className) extern S32 Type##className##Ptr

#define IMPLEMENT_DATABLOCK_PTR_TYPE(className)                                                    \
    static_assert(std::is_base_of<SimDataBlock, className>::value,                                 \
                  #className " must be a datablock class");                                        \
    S32 Type##className##Ptr = -1;                                                                 \
    static DataBlockPtrType gType##className##PtrDescriptor(                                       \
        &Type##className##Ptr, "Type" #className "Ptr", className::getStaticClassRep())

// The engine core's own: a pointer to any datablock.
DECLARE_DATABLOCK_PTR_TYPE(SimDataBlock);
