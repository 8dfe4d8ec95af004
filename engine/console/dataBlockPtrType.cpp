// The datablock pointer console types, and the engine core's "TypeSimDataBlockPtr".
#include "console/dataBlockPtrType.h"

#include "console/consoleObject.h"
#include "console/consoleTypeText.h"
#include "console/sim.h"
#include "core/log.h"

namespace {

constexpr U32 TextSize = 256;

} // namespace

// The registered size is that of a pointer, because a field of this type stores only an address.
DataBlockPtrType::DataBlockPtrType(S32* typeIdOut, const char* typeName,
                                   AbstractClassRep* dataBlockClass)
    : ConsoleBaseType(sizeof(SimDataBlock*), typeIdOut, typeName), mDataBlockClass(dataBlockClass) {
}

void DataBlockPtrType::setData(void* data, S32 argc, const char** argv, const EnumTable*, U32) {
    // More than one argument leaves the field as it was, whereas empty or unmatched text below
    // clears it.
    if (!Con::isSingleArgument(argc, "Cannot set multiple args to a single pointer.")) {
        return;
    }
    SimDataBlock*& stored = *static_cast<SimDataBlock**>(data);
    const char* text = argv[0];
    if (!text[0]) {
        stored = nullptr;
        return;
    }
    SimObject* object = Sim::lookupObject(text);
    // The lookup can find an object of another class, so this test must come before the
    // static_cast below, which checks nothing at run time. Subclasses of mDataBlockClass pass as
    // well.
    if (!object || !object->getClassRep()->isClassOrSubclassOf(mDataBlockClass)) {
        Con::logInfo("Object '%s' is not a member of the '%s' data block class", text,
                     getTypeClassName());
        stored = nullptr;
        return;
    }
    stored = static_cast<SimDataBlock*>(object);
}

const char* DataBlockPtrType::getData(void* data, const EnumTable*, U32) {
    const SimDataBlock* block = *static_cast<SimDataBlock* const*>(data);
    if (!block) {
        return "";
    }
    // A null name means the block is unnamed, and control falls through to its id printed as
    // decimal text.
    if (StringTableEntry name = block->getObjectName()) {
        return Con::copyToReturnText(name, TextSize);
    }
    return Con::formatReturnText(TextSize, "%d", S32(block->getId()));
}

const char* DataBlockPtrType::getTypeClassName() {
    return mDataBlockClass->className();
}

IMPLEMENT_DATABLOCK_PTR_TYPE(SimDataBlock);
