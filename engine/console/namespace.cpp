// Namespaces, their entries, parent links and flattened lookup tables.
#include "console/namespace.h"

#include "console/dictionary.h"
#include "console/stringStack.h"
#include "core/chunkAllocator.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

#include <new>

// Keeps functions as entries in namespaces, which are chained by parent links so that a lookup
// finds the nearest definition of a name. Adding an entry or changing a link raises a shared
// generation number and drops the lookup tables. With tables off, a lookup walks the chain; with
// them on, the first lookup after a change flattens the namespace's whole chain into a hash table,
// which later lookups use directly. Names are compared by pointer, so they must come from the
// string table.
Namespace* Namespace::smFirst = nullptr;
Namespace* Namespace::smGlobal = nullptr;
// A namespace's table is current only while its mTableGeneration equals this number. Namespaces
// start at -1, so a new one has no current table.
S32 Namespace::smGeneration = 0;
bool Namespace::smTablesEnabled = false;

namespace {

// Namespaces and entries live until exit; tables are all dropped at once on a change.
ChunkAllocator& namespaceStorage() {
    // Built on first use and not deleted, so it is ready for whichever registration comes first
    // and lasts until the process ends.
    static ChunkAllocator* storage = new ChunkAllocator(16376);
    return *storage;
}

ChunkAllocator& tableStorage() {
    static ChunkAllocator* storage = new ChunkAllocator(16376);
    return *storage;
}

U32 gGroupBeginCount = 0;
U32 gGroupEndCount = 0;

const char* orNull(const char* text) {
    return text ? text : "(null)";
}

} // namespace

// ---- Namespaces -------------------------------------------------------------------------

void Namespace::initGlobal() {
    if (!smGlobal) {
        smGlobal = findOrCreate(nullptr, nullptr);
    }
}

Namespace* Namespace::global() {
    initGlobal();
    return smGlobal;
}

// Compares pointers, not characters: a name that was not interned would miss the existing
// namespace and create a second one. New namespaces go to the head of the list, so walks from
// smFirst meet the latest first.
Namespace* Namespace::findOrCreate(StringTableEntry name, StringTableEntry package) {
    for (Namespace* walk = smFirst; walk; walk = walk->mNext) {
        if (walk->mName == name && walk->mPackage == package) {
            return walk;
        }
    }
    void* memory = namespaceStorage().allocate(sizeof(Namespace));
    Namespace* created = new (memory) Namespace();
    created->mName = name;
    created->mPackage = package;
    created->mNext = smFirst;
    smFirst = created;
    return created;
}

// ---- Entries ----------------------------------------------------------------------------

Namespace::Entry* Namespace::entryFor(StringTableEntry name) {
    for (Entry* walk = mEntries; walk; walk = walk->next) {
        if (walk->name == name) {
            // Redefining a name reuses its entry, so pointers to the entry stay valid. The old
            // code reference is released here; the caller fills in the new definition.
            walk->clearCode();
            return walk;
        }
    }
    void* memory = namespaceStorage().allocate(sizeof(Entry));
    Entry* entry = static_cast<Entry*>(memory);
    // Zeroing leaves codeBlock null, which clearCode tests before releasing. The invalid kind set
    // below makes invoke return "" until the caller sets the real one.
    memorySet(entry, 0, sizeof(Entry));
    entry->owner = this;
    entry->name = name;
    entry->kind = Entry::InvalidKind;
    entry->package = mPackage;
    entry->next = mEntries;
    mEntries = entry;
    return entry;
}

Namespace::Entry* Namespace::addNativeEntry(StringTableEntry name, S32 kind, const char* usage,
                                            S32 minArgs, S32 maxArgs) {
    Entry* entry = entryFor(name);
    invalidateTables();
    entry->usage = usage;
    entry->minArgs = minArgs;
    entry->maxArgs = maxArgs;
    entry->kind = kind;
    // A reused entry may still carry the flag from an earlier definition. addNativeFunction sets
    // its own value after this call.
    entry->takesArguments = false;
    return entry;
}

void Namespace::addNativeFunction(StringTableEntry name, S32 kind, NativeCallback callback,
                                  bool takesArguments, const char* usage, S32 minArgs,
                                  S32 maxArgs) {
    Entry* entry = addNativeEntry(name, kind, usage, minArgs, maxArgs);
    entry->callback = callback;
    entry->takesArguments = takesArguments;
}

void Namespace::addStringEntry(StringTableEntry name, StringCallback cb, const char* usage,
                               S32 minArgs, S32 maxArgs) {
    addNativeEntry(name, Entry::StringKind, usage, minArgs, maxArgs)->callback.stringCallback =
        cb;
}

void Namespace::addIntEntry(StringTableEntry name, IntCallback cb, const char* usage,
                            S32 minArgs, S32 maxArgs) {
    addNativeEntry(name, Entry::IntKind, usage, minArgs, maxArgs)->callback.intCallback = cb;
}

void Namespace::addFloatEntry(StringTableEntry name, FloatCallback cb, const char* usage,
                              S32 minArgs, S32 maxArgs) {
    addNativeEntry(name, Entry::FloatKind, usage, minArgs, maxArgs)->callback.floatCallback =
        cb;
}

void Namespace::addVoidEntry(StringTableEntry name, VoidCallback cb, const char* usage,
                             S32 minArgs, S32 maxArgs) {
    addNativeEntry(name, Entry::VoidKind, usage, minArgs, maxArgs)->callback.voidCallback = cb;
}

void Namespace::addBoolEntry(StringTableEntry name, BoolCallback cb, const char* usage,
                             S32 minArgs, S32 maxArgs) {
    addNativeEntry(name, Entry::BoolKind, usage, minArgs, maxArgs)->callback.boolCallback = cb;
}

void Namespace::addScriptFunction(StringTableEntry package, StringTableEntry namespaceName,
                                  StringTableEntry functionName, CodeBlock* codeBlock,
                                  U32 codeOffset) {
    // Package activation swaps entry lists between layers, so the right layer is recognised by the
    // package of its first entry, not by its own mPackage. A namespace without entries cannot
    // match here and is left to findOrCreate below.
    for (Namespace* walk = smFirst; walk; walk = walk->mNext) {
        if (walk->mName == namespaceName && walk->mEntries &&
            walk->mEntries->package == package) {
            walk->addScriptEntry(functionName, codeBlock, codeOffset, package);
            return;
        }
    }
    findOrCreate(namespaceName, package)
        ->addScriptEntry(functionName, codeBlock, codeOffset, package);
}

void Namespace::addGroupBegin(const char* groupName, const char* usage) {
    char markerName[1024];
    // The running count gives each opening marker its own entry: groups opened as "Math", "Math"
    // and "File" become "Math_0", "Math_1" and "File_2" when they are the first three.
    formatBuffer(markerName, sizeof(markerName), "%s_%u", groupName, gGroupBeginCount++);
    Entry* entry = entryFor(internString(markerName, false));
    invalidateTables();
    // A group opened without usage text repeats the last one given to this namespace.
    if (usage) {
        mLastGroupUsage = usage;
    }
    entry->usage = usage ? usage : mLastGroupUsage;
    // Only the pointer is stored, so the group name must outlive the entry.
    entry->callback.groupName = groupName;
    entry->minArgs = -1;
    entry->maxArgs = -2;
    entry->kind = Entry::GroupBeginKind;
}

void Namespace::addGroupEnd(const char* groupName, const char* usage) {
    char markerName[1024];
    formatBuffer(markerName, sizeof(markerName), "%s_%u", groupName, gGroupEndCount++);
    Entry* entry = entryFor(internString(markerName, false));
    invalidateTables();
    entry->usage = usage;
    entry->callback.groupName = groupName;
    entry->minArgs = -1;
    entry->maxArgs = -2;
    entry->kind = Entry::GroupEndKind;
}

// The entries stay in their lists and keep their kind; invoking a script entry afterwards returns
// "" because its code block is null.
void Namespace::releaseAllCode() {
    for (Namespace* walk = smFirst; walk; walk = walk->mNext) {
        for (Entry* entry = walk->mEntries; entry; entry = entry->next) {
            entry->clearCode();
        }
    }
}

// ---- Parent links -----------------------------------------------------------------------

// Package layers share their base's name; the link belongs to the bottom layer.
Namespace* Namespace::linkTarget() {
    Namespace* reached = this;
    while (reached->mParent && reached->mParent->mName == mName) {
        reached = reached->mParent;
    }
    return reached;
}

bool Namespace::setParent(Namespace* newParent) {
    Namespace* reached = linkTarget();
    // A namespace has one parent at a time. Asking for the current parent again is accepted, but a
    // different one, or null, is refused while a parent is set.
    if (reached->mParent && reached->mParent != newParent) {
        Con::logError("Error: cannot change namespace parent linkage for %s from %s to %s.",
                      orNull(reached->mName), orNull(reached->mParent->mName),
                      orNull(newParent ? newParent->mName : nullptr));
        return false;
    }
    // The walk starts at newParent itself, so linking a namespace under itself is refused too. No
    // link or count has changed yet, so a refusal leaves everything as it was.
    for (Namespace* walk = newParent; walk; walk = walk->mParent) {
        if (walk == reached) {
            // Lookups walk the chain to its root; a loop would never end.
            Con::logError("Namespace::setParent: %s under %s would make a loop",
                          orNull(mName), orNull(newParent->mName));
            return false;
        }
    }
    // A repeated link to the same parent only raises the count, and unlinkParent removes the
    // parent when the count is back at zero: two links need two unlinks.
    ++mLinkCount;
    if (reached->mParent != newParent) {
        reached->mParent = newParent;
        invalidateTables();
    }
    return true;
}

bool Namespace::unlinkParent(Namespace* parent) {
    Namespace* reached = linkTarget();
    if (reached->mParent != parent) {
        Con::logError("Error, cannot unlink namespace parent linkage for %s for %s.",
                      orNull(reached->mName),
                      orNull(reached->mParent ? reached->mParent->mName : nullptr));
        return false;
    }
    if (--mLinkCount == 0) {
        reached->mParent = nullptr;
        // Tables built through the old parent must not keep finding its entries.
        invalidateTables();
    }
    return true;
}

// ---- Lookup -----------------------------------------------------------------------------

void Namespace::invalidateTables() {
    // Both steps belong together: freeing the storage leaves old mTable pointers unusable, and the
    // raised generation keeps lookups from reading them.
    ++smGeneration;
    tableStorage().freeBlocks();
}

void Namespace::setTablesEnabled(bool enabled) {
    smTablesEnabled = enabled;
    // Needed when switching off as well: lookupEntry checks the generation before the flag, so a
    // table that was still current would go on being used.
    invalidateTables();
}

// Searches from this namespace towards the root, so a nearer definition hides a farther one, just
// as in the flattened table.
Namespace::Entry* Namespace::lookupLinear(StringTableEntry name) const {
    for (const Namespace* walk = this; walk; walk = walk->mParent) {
        for (Entry* entry = walk->mEntries; entry; entry = entry->next) {
            if (entry->name == name) {
                return entry;
            }
        }
    }
    return nullptr;
}

void Namespace::flattenEntries() {
    if (!smTablesEnabled || mTableGeneration == smGeneration) {
        return;
    }
    // Without entries of its own a namespace finds exactly what its parent finds, so it shares the
    // parent's table, which is brought up to date first.
    if (!mEntries && mParent) {
        mParent->flattenEntries();
        mTable = mParent->mTable;
        mTableSize = mParent->mTableSize;
        mTableReciprocal = mParent->mTableReciprocal;
        mTableGeneration = smGeneration;
        return;
    }
    U32 count = 0;
    for (Namespace* walk = this; walk; walk = walk->mParent) {
        for (Entry* entry = walk->mEntries; entry; entry = entry->next) {
            ++count;
        }
    }
    // About one and a half times the count, made odd: 5 entries give 5 + 2 + 1 = 8, raised to 9,
    // and no entries give 1. The size is larger than the count, so a free slot remains to end the
    // search for a missing name.
    U32 size = count + count / 2 + 1;
    if (size % 2 == 0) {
        ++size;
    }
    mTable = static_cast<Entry**>(tableStorage().allocate(size * sizeof(Entry*)));
    memorySet(mTable, 0, size * sizeof(Entry*));
    mTableSize = size;
    mTableReciprocal = moduloReciprocal(size);
    for (Namespace* walk = this; walk; walk = walk->mParent) {
        for (Entry* entry = walk->mEntries; entry; entry = entry->next) {
            // Must place names where lookupEntry will search: same hash, same size, same step. In
            // a table of 9, a name that hashes to slot 8 while another name holds it moves on to
            // slot 0.
            U32 slot = hashInternedPointer(entry->name) % size;
            while (mTable[slot] && mTable[slot]->name != entry->name) {
                slot = (slot + 1) % size;
            }
            if (!mTable[slot]) {
                mTable[slot] = entry; // a nearer definition of the name wins
            }
        }
    }
    mTableGeneration = smGeneration;
}

Namespace::Entry* Namespace::lookupEntry(StringTableEntry name) {
    // A matching generation means the table can be used at once. Otherwise it is rebuilt, or the
    // chain is walked while tables are off.
    if (mTableGeneration != smGeneration) {
        if (!smTablesEnabled) {
            return lookupLinear(name);
        }
        flattenEntries();
    }
    U32 slot = fastModulo(hashInternedPointer(name), mTableReciprocal, mTableSize);
    while (mTable[slot] && mTable[slot]->name != name) {
        slot = slot + 1 == mTableSize ? 0 : slot + 1;
    }
    return mTable[slot];
}

// ---- Console-level helpers --------------------------------------------------------------

namespace Con {

// Null stands for the global namespace. An unknown name is created without a package, so linking
// or unlinking by name can add namespaces.
Namespace* namespaceByName(const char* name) {
    if (!name) {
        return Namespace::global();
    }
    return Namespace::findOrCreate(internString(name, false), nullptr);
}

bool linkNamespacesByName(const char* parentName, const char* childName) {
    Namespace* parent = namespaceByName(parentName);
    Namespace* child = namespaceByName(childName);
    return parent && child && child->setParent(parent);
}

bool unlinkNamespacesByName(const char* parentName, const char* childName) {
    Namespace* parent = namespaceByName(parentName);
    Namespace* child = namespaceByName(childName);
    return parent && child && child->unlinkParent(parent);
}

bool setNamespaceParent(Namespace* parent, Namespace* child) {
    return parent && child && child->setParent(parent);
}

bool isFunctionDefined(const char* name) {
    StringTable::createGlobal();
    StringTableEntry interned = StringTable::global()->findExisting(name, false);
    // A name missing from the string table cannot belong to an entry, so the lookup is skipped.
    return interned && Namespace::global()->lookupEntry(interned);
}

} // namespace Con
