// Listings of a namespace: collected entries, method dumps, completion and chain names.
#include "console/namespace.h"

#include "console/consoleVariables.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "platform/platformString.h"

#include <algorithm>

// Lists what a namespace offers by reading its flattened table, where each name along the parent
// chain already appears once with its nearest definition. Collected entries are sorted by name
// without regard to case, and the dumps then drop names the parent also knows. While tables are
// switched off there is nothing to read, so the dumps count zero methods and completion returns
// null.
void Namespace::collectEntries(Vector<Entry*>& entries) {
    flattenEntries();
    if (mTableGeneration == smGeneration) {
        for (U32 i = 0; i < mTableSize; ++i) {
            if (mTable[i]) {
                entries.pushBack(mTable[i]);
            }
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry* a, const Entry* b) {
        return stringCompareNoCase(a->name, b->name) < 0;
    });
}

// Compacts the list in place, which works because count does not pass i. A method that overrides
// one of the parent's is left out too, since only the name is looked up.
U32 Namespace::countMethodsNotInParent(Vector<Entry*>& entries) {
    collectEntries(entries);
    U32 count = 0;
    for (U32 i = 0; i < entries.size(); ++i) {
        if (!mParent || !mParent->lookupEntry(entries[i]->name)) {
            entries[count++] = entries[i];
        }
    }
    entries.setSize(count);
    return count;
}

void Namespace::dumpMethods(Namespace* space) {
    if (!space) {
        return;
    }
    // The parent goes first, so the listing runs from the root down to the given namespace.
    dumpMethods(space->mParent);
    Vector<Entry*> entries;
    U32 count = space->countMethodsNotInParent(entries);
    const char* name = space->mName ? space->mName : "(null)";
    if (space->mPackage) {
        Con::logInfo("%3d Methods from %s in package %s:", count, name, space->mPackage);
    } else {
        Con::logInfo("%3d Methods from %s:", count, name);
    }
    for (Entry* entry : entries) {
        Con::logInfo("   %-40s() %3s", entry->name, entry->isNative() ? "eng" : "scr");
    }
}

void Namespace::dumpMethodCounts(Namespace* space) {
    if (!space) {
        return;
    }
    dumpMethodCounts(space->mParent);
    Vector<Entry*> entries;
    U32 count = space->countMethodsNotInParent(entries);
    const char* name = space->mName ? space->mName : "(null)";
    if (space->mPackage) {
        Con::logInfo("%3d Methods from %s in package %s", count, name, space->mPackage);
    } else {
        Con::logInfo("%3d Methods from %s", count, name);
    }
}

const char* Namespace::tabComplete(const char* prevText, S32 baseLength, bool forward) {
    flattenEntries();
    if (mTableGeneration != smGeneration) {
        return nullptr;
    }
    // The table is in hash order, so the best match so far is handed to each check.
    const char* best = nullptr;
    for (U32 i = 0; i < mTableSize; ++i) {
        Entry* entry = mTable[i];
        if (entry && Con::canTabComplete(prevText, best, entry->name, baseLength, forward)) {
            best = entry->name;
        }
    }
    return best;
}

const char* Namespace::describeChain(Namespace* space) {
    // One byte for the terminator, then each name plus 4 for " -> ". "A" under "B" reserves 1 + 5
    // + 5 = 11 and uses 7.
    U32 total = 1;
    for (Namespace* walk = space; walk; walk = walk->mParent) {
        total += stringLength(walk->mName ? walk->mName : "(null)") + 4;
    }
    char* buffer = Con::allocReturnString(total);
    buffer[0] = '\0';
    for (Namespace* walk = space; walk; walk = walk->mParent) {
        if (walk != space) {
            stringAppend(buffer, " -> ");
        }
        stringAppend(buffer, walk->mName ? walk->mName : "(null)");
    }
    return buffer;
}
