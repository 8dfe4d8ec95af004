// Construction of registration records.
#include "console/consoleFunctions.h"

ConsoleFunctionRecord* ConsoleFunctionRecord::smFirst = nullptr;

void ConsoleFunctionRecord::initCommon(const char* className, const char* functionName,
                                       const char* usage, S32 minArgs, S32 maxArgs) {
    this->className = className;
    this->functionName = functionName;
    this->usage = usage;
    this->minArgs = minArgs;
    this->maxArgs = maxArgs;
    next = smFirst;
    smFirst = this;
}

#define RECORD_CONSTRUCTOR(CallbackType, field)                                                \
    ConsoleFunctionRecord::ConsoleFunctionRecord(const char* className,                        \
                                                 const char* functionName,                     \
                                                 CallbackType callback, const char* usage,     \
                                                 S32 minArgs, S32 maxArgs) {                   \
        initCommon(className, functionName, usage, minArgs, maxArgs);                          \
        field = callback;                                                                      \
    }

RECORD_CONSTRUCTOR(StringCallback, stringCallback)
RECORD_CONSTRUCTOR(IntCallback, intCallback)
RECORD_CONSTRUCTOR(FloatCallback, floatCallback)
RECORD_CONSTRUCTOR(VoidCallback, voidCallback)
RECORD_CONSTRUCTOR(BoolCallback, boolCallback)
