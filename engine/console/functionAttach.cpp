// Attaching the registration records to their namespaces at console start-up.
#include "console/namespace.h"

#include "core/stringTable.h"

// The records name their callback's kind by number.
static_assert(Namespace::Entry::StringKind == 1 && Namespace::Entry::IntKind == 2 &&
                  Namespace::Entry::FloatKind == 3 && Namespace::Entry::VoidKind == 4 &&
                  Namespace::Entry::BoolKind == 5,
              "the kinds of ConsoleFunctionRecord");

namespace Con {

void attachFunctionRecords() {
    // The list runs from the record constructed last to the first, and a later attach of
    // a name replaces an earlier one, so the record constructed first wins.
    for (ConsoleFunctionRecord* record = ConsoleFunctionRecord::first(); record;
         record = record->next) {
        const char* cls = record->className;
        const char* name = record->functionName;
        if (record->kind != 0) {
            namespaceByName(cls)->addNativeFunction(internString(name), record->kind,
                                                    record->callback, record->takesArguments,
                                                    record->usage, record->minArgs,
                                                    record->maxArgs);
        } else if (record->groupBegin) {
            beginFunctionGroup(cls, name, record->usage);
        } else if (record->groupEnd) {
            endFunctionGroup(cls, name, record->usage);
        }
    }
}

void beginFunctionGroup(const char* className, const char* groupName, const char* usage) {
    namespaceByName(className)->addGroupBegin(groupName, usage);
}

void endFunctionGroup(const char* className, const char* groupName, const char* usage) {
    namespaceByName(className)->addGroupEnd(groupName, usage);
}

} // namespace Con
