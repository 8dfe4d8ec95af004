// The object pointer console types: a SimObject* set from a name, an id or a path.
#include "console/consoleTypes.h"

#include "console/consoleBaseType.h"
#include "console/consoleTypeText.h"
#include "console/sim.h"

S32 TypeSimObjectPtr = -1;
S32 TypeSimObjectName = -1;

namespace {

// A text that names no object stores null, silently. Reads back the name, or the id in
// decimal when the type allows it and the object is unnamed.
class ObjectPtrType : public ConsoleBaseType {
public:
    ObjectPtrType(S32* typeIdOut, const char* typeName, const char* multipleArgsMessage,
                  bool idWhenUnnamed, U32 textSize)
        : ConsoleBaseType(sizeof(SimObject*), typeIdOut, typeName),
          mMultipleArgsMessage(multipleArgsMessage), mIdWhenUnnamed(idWhenUnnamed),
          mTextSize(textSize) {}

    void setData(void* data, S32 argc, const char** argv, const EnumTable*, U32) override {
        if (Con::isSingleArgument(argc, mMultipleArgsMessage)) {
            *static_cast<SimObject**>(data) = Sim::lookupObject(argv[0]);
        }
    }
    const char* getData(void* data, const EnumTable*, U32) override {
        const SimObject* object = *static_cast<SimObject* const*>(data);
        if (!object) {
            return "";
        }
        if (StringTableEntry name = object->getObjectName()) {
            return Con::copyToReturnText(name, mTextSize);
        }
        return mIdWhenUnnamed ? Con::formatReturnText(mTextSize, "%d", S32(object->getId())) : "";
    }
    const char* getTypeClassName() override { return "SimObjectPtr"; }

private:
    const char* mMultipleArgsMessage;
    bool mIdWhenUnnamed;
    U32 mTextSize;
};

ObjectPtrType gSimObjectPtrType(&TypeSimObjectPtr, "TypeSimObjectPtr",
                                "(TypeSimObjectPtr) Cannot set multiple args to a single S32.",
                                true, 256);
ObjectPtrType gSimObjectNameType(&TypeSimObjectName, "TypeSimObjectName",
                                 "(TypeSimObjectName) Cannot set multiple args to a single S32.",
                                 false, 128);

} // namespace
