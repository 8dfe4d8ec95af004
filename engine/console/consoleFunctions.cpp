// Construction of registration records.
#include "console/consoleFunctions.h"

#include "console/scriptNumbers.h"
#include "platform/platformString.h"

// Collects native script callbacks and hands their arguments over. Constructing a record fills its
// fields and puts it at the head of one global list, so walking from first() meets the records
// newest first. The constant null start matters: static records in other files may be constructed
// before this file's own dynamic initialisation. For calls that pass integers, ConsoleArguments
// comes here only to parse a text or to write digits that were put off.
ConsoleFunctionRecord* ConsoleFunctionRecord::smFirst = nullptr;

void ConsoleFunctionRecord::initCommon(const char* className, const char* functionName,
                                       const char* usage, S32 minArgs, S32 maxArgs) {
    this->className = className;
    this->functionName = functionName;
    this->usage = usage;
    this->minArgs = minArgs;
    this->maxArgs = maxArgs;
    // The list holds the record itself, not a copy, so a record must outlive every walk of the
    // list.
    next = smFirst;
    smFirst = this;
}

// kind is the Namespace::Entry kind of the callback: StringKind 1 ... BoolKind 5.
#define RECORD_CONSTRUCTOR(CallbackType, field, entryKind, argumentsForm)                      \
    ConsoleFunctionRecord::ConsoleFunctionRecord(const char* className,                        \
                                                 const char* functionName,                     \
                                                 CallbackType callback, const char* usage,     \
                                                 S32 minArgs, S32 maxArgs) {                   \
        initCommon(className, functionName, usage, minArgs, maxArgs);                          \
        this->callback.field = callback;                                                       \
        kind = entryKind;                                                                      \
        takesArguments = argumentsForm;                                                        \
    }

// The callback's type selects the constructor. kind and takesArguments together tell which union
// member was stored: 2 with true means intArguments.
RECORD_CONSTRUCTOR(StringCallback, stringCallback, 1, false)
RECORD_CONSTRUCTOR(IntCallback, intCallback, 2, false)
RECORD_CONSTRUCTOR(FloatCallback, floatCallback, 3, false)
RECORD_CONSTRUCTOR(VoidCallback, voidCallback, 4, false)
RECORD_CONSTRUCTOR(BoolCallback, boolCallback, 5, false)
RECORD_CONSTRUCTOR(StringArgumentsCallback, stringArguments, 1, true)
RECORD_CONSTRUCTOR(IntArgumentsCallback, intArguments, 2, true)
RECORD_CONSTRUCTOR(FloatArgumentsCallback, floatArguments, 3, true)
RECORD_CONSTRUCTOR(VoidArgumentsCallback, voidArguments, 4, true)
RECORD_CONSTRUCTOR(BoolArgumentsCallback, boolArguments, 5, true)

S32 ConsoleArguments::textToInteger(const char* text) {
    return stringToInt(text);
}

// Needs index's bit set in mUnwritten and writable room for the digits at argv[index]. Clearing
// the bit keeps later reads from writing again and lets the loop in texts() end: 0b110 becomes
// 0b100 after index 1.
void ConsoleArguments::writeText(S32 index) {
    formatIntText(const_cast<char*>(mArgv[index]), mIntegers[index]);
    mUnwritten &= ~(1u << index);
}
