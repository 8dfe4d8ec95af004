// Attaching the registration records to their namespaces at console start-up.
#include "console/namespace.h"

#include "core/stringTable.h"

namespace Con {

void attachFunctionRecords() {
    // The list runs from the record constructed last to the first, and a later attach of
    // a name replaces an earlier one, so the record constructed first wins.
    for (ConsoleFunctionRecord* record = ConsoleFunctionRecord::first(); record;
         record = record->next) {
        const char* cls = record->className;
        const char* name = record->functionName;
        if (record->stringCallback) {
            attachStringFunction(cls, name, record->stringCallback, record->usage,
                                 record->minArgs, record->maxArgs);
        } else if (record->intCallback) {
            attachIntFunction(cls, name, record->intCallback, record->usage, record->minArgs,
                              record->maxArgs);
        } else if (record->floatCallback) {
            attachFloatFunction(cls, name, record->floatCallback, record->usage,
                                record->minArgs, record->maxArgs);
        } else if (record->voidCallback) {
            attachVoidFunction(cls, name, record->voidCallback, record->usage,
                               record->minArgs, record->maxArgs);
        } else if (record->boolCallback) {
            attachBoolFunction(cls, name, record->boolCallback, record->usage,
                               record->minArgs, record->maxArgs);
        } else if (record->groupBegin) {
            beginFunctionGroup(cls, name, record->usage);
        } else if (record->groupEnd) {
            endFunctionGroup(cls, name, record->usage);
        }
    }
}

void attachStringFunction(const char* className, const char* name, StringCallback cb,
                          const char* usage, S32 minArgs, S32 maxArgs) {
    namespaceByName(className)->addStringEntry(internString(name), cb, usage, minArgs, maxArgs);
}

void attachIntFunction(const char* className, const char* name, IntCallback cb,
                       const char* usage, S32 minArgs, S32 maxArgs) {
    namespaceByName(className)->addIntEntry(internString(name), cb, usage, minArgs, maxArgs);
}

void attachFloatFunction(const char* className, const char* name, FloatCallback cb,
                         const char* usage, S32 minArgs, S32 maxArgs) {
    namespaceByName(className)->addFloatEntry(internString(name), cb, usage, minArgs, maxArgs);
}

void attachVoidFunction(const char* className, const char* name, VoidCallback cb,
                        const char* usage, S32 minArgs, S32 maxArgs) {
    namespaceByName(className)->addVoidEntry(internString(name), cb, usage, minArgs, maxArgs);
}

void attachBoolFunction(const char* className, const char* name, BoolCallback cb,
                        const char* usage, S32 minArgs, S32 maxArgs) {
    namespaceByName(className)->addBoolEntry(internString(name), cb, usage, minArgs, maxArgs);
}

void beginFunctionGroup(const char* className, const char* groupName, const char* usage) {
    namespaceByName(className)->addGroupBegin(groupName, usage);
}

void endFunctionGroup(const char* className, const char* groupName, const char* usage) {
    namespaceByName(className)->addGroupEnd(groupName, usage);
}

} // namespace Con
