// Variable tables and their entries.
#include "console/dictionary.h"

#include "console/consoleBaseType.h"
#include "console/consoleVariables.h"
#include "console/elementTable.h"
#include "console/callStack.h"
#include "console/scriptEvalState.h"
#include "console/scriptNumbers.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"
#include "platform/wildcard.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {

// The text of an integer or float entry, in a result buffer.
const char* intToResultText(S32 value) {
    char* buffer = Con::allocReturnString(NumberTextBytes);
    formatIntText(buffer, value);
    return buffer;
}

const char* floatToResultText(F32 value) {
    char* buffer = Con::allocReturnString(NumberTextBytes);
    formatFloatText(buffer, double(value));
    return buffer;
}

// Entry storage: carved from blocks, and freed entries kept for the next ones (call frames
// make and drop their locals at every call, and a script filling an array makes thousands
// of globals, which one allocation each would spend most of its time on). One store per
// thread, so tables need no lock for it. Blocks are never freed: they are linked into one
// list that stays reachable until the process ends.
struct FreeEntry {
    FreeEntry* next;
};
static_assert(sizeof(FreeEntry) <= sizeof(Dictionary::Entry), "a freed entry holds a link");

struct EntryBlock {
    static constexpr U32 EntryCount = 128;

    EntryBlock* next;
    alignas(Dictionary::Entry) unsigned char storage[EntryCount][sizeof(Dictionary::Entry)];
};

std::atomic<EntryBlock*> gEntryBlocks{nullptr};

struct EntryStore {
    void* take() {
        if (free) {
            FreeEntry* slot = free;
            free = slot->next;
            return slot;
        }
        if (carved == EntryBlock::EntryCount) {
            block = new EntryBlock;
            block->next = gEntryBlocks.load(std::memory_order_relaxed);
            while (!gEntryBlocks.compare_exchange_weak(
                block->next, block, std::memory_order_release, std::memory_order_relaxed)) {
            }
            carved = 0;
        }
        return block->storage[carved++];
    }
    void give(void* storage) {
        FreeEntry* slot = static_cast<FreeEntry*>(storage);
        slot->next = free;
        free = slot;
    }

    FreeEntry* free;
    EntryBlock* block;
    U32 carved;
};

// Trivially destroyed, so tables freed during the end of the program may still use it.
thread_local EntryStore tEntryStore = {nullptr, nullptr, EntryBlock::EntryCount};

// Inline in every caller: a call frame makes its parameters with it at every call.
inline __attribute__((always_inline)) Dictionary::Entry* makeEntry(StringTableEntry name) {
    return new (tEntryStore.take()) Dictionary::Entry(name);
}

void destroyEntry(Dictionary::Entry* entry) {
    entry->~Entry();
    tEntryStore.give(entry);
}

} // namespace

// ---- Entry ------------------------------------------------------------------------------

Dictionary::Entry::Entry(StringTableEntry entryName)
    : stringValue(inlineText), bufferSize(0), inlineText() {
    renew(entryName);
}

Dictionary::Entry::~Entry() {
    if (bufferSize) {
        memoryFree(stringValue);
    }
}

void Dictionary::Entry::releaseBuffer() {
    if (bufferSize) {
        memoryFree(stringValue);
    }
    stringValue = inlineText;
    inlineText[0] = '\0';
    bufferSize = 0;
    textLength = 0;
    textIsInteger = false;
    textUnwritten = false;
}

const char* Dictionary::Entry::getStringValue() {
    switch (type) {
    case TypeString:
        if (textUnwritten && textIsInteger) {
            formatIntText(stringValue, textInteger);
        } else if (textUnwritten) {
            textLength = formatFloatText(stringValue, textFloat);
        }
        textUnwritten = false;
        return stringValue;
    case TypeInt:
        return intToResultText(intValue);
    case TypeFloat:
        return floatToResultText(floatValue);
    default:
        return Con::getFieldText(type, nativeData, 0, nullptr, 0);
    }
}

S32 Dictionary::Entry::nativeIntValue() {
    return stringToInt(getStringValue());
}

F32 Dictionary::Entry::nativeFloatValue() {
    return stringToFloat(getStringValue());
}

void Dictionary::Entry::parseNumbers() {
    floatValue = textToFloat(textUnwritten ? getStringValue() : stringValue);
    intValue = truncateToS32(floatValue);
    numbersRead = true;
}

// The length of the text this entry holds when value (length bytes) is that text with more
// after it, as "text = text @ more" stores it, and 0 otherwise: only the new end is then
// copied, and comparing reads the held part far faster than copying writes it. Texts under
// a few kilobytes are copied whole, which costs no more than the comparison; a held text
// this long is always in a heap buffer, which a growing realloc keeps.
U32 Dictionary::Entry::heldPrefixLength(const char* value, U32 length) const {
    static_assert(HeldTextCompared >= InlineTextBytes, "a compared text is on the heap");
    if (type != TypeString || textIsInteger || textUnwritten || textLength < HeldTextCompared ||
        length <= textLength || value == stringValue) {
        return 0;
    }
    return std::memcmp(stringValue, value, textLength) == 0 ? textLength : 0;
}

void Dictionary::Entry::setStringValue(const char* value) {
    value = value ? value : "";
    if (isNative()) {
        Con::setFieldFromText(type, nativeData, 0, 1, &value, nullptr, 0);
        return;
    }
    U32 length = stringLength(value);
    U32 kept = length > HeldTextCompared ? heldPrefixLength(value, length) : 0;
    U64 needed = (U64(length) + 16) & ~U64(15);
    U32 capacity = bufferSize ? bufferSize : InlineTextBytes;
    if (needed > capacity) {
        // A heap text that grows gets room to grow on, so that appending to it does not
        // move it each time.
        if (bufferSize) {
            needed = needed + needed / 2 <= U32(~0u) ? needed + needed / 2 : needed;
        }
        char* grown = static_cast<char*>(
            memoryRealloc(bufferSize ? stringValue : nullptr, needed, "consoleInternal", 0));
        stringValue = grown;
        bufferSize = static_cast<U32>(needed);
    }
    // The value may be this entry's own text (or part of it).
    memoryMove(stringValue + kept, value + kept, length + 1 - kept);
    textLength = length;
    type = TypeString;
    numbersRead = false;
    textIsInteger = false;
    textUnwritten = false;
}

void Dictionary::Entry::copyValue(const Entry& from) {
    switch (from.type) {
    case TypeInt:
        setIntValue(from.intValue);
        break;
    case TypeFloat:
        setFloatValue(from.floatValue);
        break;
    default:
        if (from.textUnwritten && from.textIsInteger) {
            setIntegerText(from.textInteger);
        } else if (from.textUnwritten) {
            setUnwrittenFloatText(from.textFloat);
        } else {
            setStringValue(from.stringValue);
        }
        break;
    }
}

// A float that is no integer's text: its numbers are read from the digits once written.
void Dictionary::Entry::setUnwrittenFloatText(F64 value) {
    static_assert(InlineTextBytes >= 14, "a float's text fits the inline text");
    if (isNative()) {
        char text[NumberTextBytes];
        formatFloatText(text, value);
        setStringValue(text);
        return;
    }
    type = TypeString;
    textUnwritten = true;
    textIsInteger = false;
    textFloat = value;
    numbersRead = false;
}

void Dictionary::Entry::setNativeInt(S32 value) {
    char text[NumberTextBytes];
    formatIntText(text, value);
    setStringValue(text);
}

void Dictionary::Entry::setNativeFloat(F32 value) {
    char text[NumberTextBytes];
    formatFloatText(text, double(value));
    setStringValue(text);
}

// ---- Table ------------------------------------------------------------------------------

Dictionary::Dictionary() {
    setBucketCount(InitialBucketCount);
    mBuckets = static_cast<Entry**>(ENV_ALLOC(sizeof(Entry*) * mBucketCount));
    memorySet(mBuckets, 0, sizeof(Entry*) * mBucketCount);
}

Dictionary::~Dictionary() {
    reset();
    dropKeptEntries();
    for (U32 i = 0; i < mSlotCapacity; ++i) {
        destroyEntry(mSlotEntries[i]);
    }
    memoryFree(mBuckets);
}

// An array element's name is never among the named entries once its base is taken in, so
// the elements are asked only when the name is not there.
Dictionary::Entry* Dictionary::lookup(StringTableEntry name) const {
    nameSlotsIfUnnamed();
    Entry* found = lookupNamed(name);
    if (found || !mElements || !name) {
        return found;
    }
    U32 slot = 0;
    S32 index = 0;
    return lookupElementByName(name, &slot, &index);
}

Dictionary::Entry* Dictionary::lookupElementByName(StringTableEntry name, U32* slot,
                                                   S32* index) const {
    if (!mElements->splitName(name, slot, index)) {
        *slot = 0;
        return nullptr;
    }
    Entry* found = mElements->find(*slot, *index);
    if (found && !found->name) {
        found->name = name;
    }
    return found;
}

Dictionary::Entry* Dictionary::lookupNamed(StringTableEntry name) const {
    if (!mHashed) {
        for (S32 i = 0; i < mEntryCount; ++i) {
            if (mList[i]->name == name) {
                return mList[i];
            }
        }
        return nullptr;
    }
    Entry* entry = mBuckets[bucketOf(name)];
    while (entry && entry->name != name) {
        entry = entry->next;
    }
    return entry;
}

void Dictionary::grow() {
    Entry* all = nullptr;
    for (S32 i = 0; i < mBucketCount; ++i) {
        while (Entry* entry = mBuckets[i]) {
            mBuckets[i] = entry->next;
            entry->next = all;
            all = entry;
        }
    }
    memoryFree(mBuckets);
    setBucketCount(mBucketCount * 4 - 1);
    mBuckets = static_cast<Entry**>(ENV_ALLOC(sizeof(Entry*) * mBucketCount));
    memorySet(mBuckets, 0, sizeof(Entry*) * mBucketCount);
    while (all) {
        Entry* entry = all;
        all = entry->next;
        link(entry);
    }
}

void Dictionary::dropKeptEntries() {
    for (S32 i = mEntryCount; i < mListCount; ++i) {
        destroyEntry(mList[i]);
    }
    mListCount = mEntryCount;
}

void Dictionary::hashList() {
    dropKeptEntries();
    mHashed = true;
    for (S32 i = 0; i < mEntryCount; ++i) {
        link(mList[i]);
    }
}

inline __attribute__((always_inline)) Dictionary::Entry* Dictionary::addNamed(
    StringTableEntry name) {
    if (!mHashed && mEntryCount < mListCount) {
        Entry* entry = mList[mEntryCount++];
        entry->renew(name);
        return entry;
    }
    Entry* entry = makeEntry(name);
    if (!mHashed && mEntryCount < ListCapacity) {
        mList[mEntryCount++] = entry;
        mListCount = mEntryCount;
        return entry;
    }
    if (!mHashed) {
        hashList();
    }
    ++mEntryCount;
    mListCount = mEntryCount;
    if (2 * mBucketCount < mEntryCount) {
        grow();
    }
    link(entry);
    return entry;
}

Dictionary::Entry* Dictionary::addOther(StringTableEntry name) {
    if (mElements) {
        return addBesideElements(name);
    }
    // A new call frame's parameters go into an empty table.
    if (Entry* existing = mEntryCount > 0 ? lookupNamed(name) : nullptr) {
        return existing;
    }
    return addNamed(name);
}

// A table with arrays: the name may be an element's.
Dictionary::Entry* Dictionary::addBesideElements(StringTableEntry name) {
    if (Entry* existing = lookupNamed(name)) {
        return existing;
    }
    U32 slot = 0;
    S32 index = 0;
    if (!name) {
        return addNamed(name);
    }
    if (Entry* element = lookupElementByName(name, &slot, &index)) {
        return element;
    }
    if (slot == 0) {
        return addNamed(name);
    }
    Entry* entry = makeEntry(name);
    mElements->insert(slot, index, entry);
    return entry;
}

Dictionary::Entry* Dictionary::element(StringTableEntry base, S32 index, bool create,
                                       bool* byName) {
    nameSlotsIfUnnamed();
    U32 slot = index < 0 ? 0 : mElements ? mElements->slotOf(base) : 0;
    if (slot == 0 && index >= 0) {
        slot = takeBase(base);
    }
    *byName = slot == 0;
    if (slot == 0) {
        return nullptr;
    }
    Entry* entry = mElements->find(slot, index);
    if (!entry && create) {
        entry = makeEntry(nullptr);
        mElements->insert(slot, index, entry);
    }
    return entry;
}

U32 Dictionary::takeBase(StringTableEntry base) {
    // A table without arrays stays without an element table.
    if (!ElementTable::canBeBase(base)) {
        return 0;
    }
    if (!mElements) {
        mElements = std::make_unique<ElementTable>();
    }
    U32 slot = mElements->addBase(base);
    if (slot == 0) {
        return 0;
    }
    struct Moving {
        Entry* entry;
        S32 index;
    };
    Vector<Moving> moving;
    forEachNamedEntry([&](Entry* entry) {
        U32 entrySlot = 0;
        S32 index = 0;
        if (entry->name && mElements->splitName(entry->name, &entrySlot, &index) &&
            entrySlot == slot) {
            moving.pushBack({entry, index});
        }
    });
    for (const Moving& element : moving) {
        unlinkNamed(element.entry);
        mElements->insert(slot, element.index, element.entry);
    }
    return slot;
}

void Dictionary::listElements(Vector<Entry*>& elements) const {
    mElements->listNamed(elements);
}

S32 Dictionary::entryCount() const {
    nameSlotsIfUnnamed();
    return mEntryCount + (mElements ? S32(mElements->entryCount()) : 0);
}

bool Dictionary::unlinkNamed(Entry* entry) {
    if (!mHashed) {
        for (S32 i = 0; i < mEntryCount; ++i) {
            if (mList[i] == entry) {
                // The last entry takes its place, and the last kept one the last entry's.
                mList[i] = mList[--mEntryCount];
                mList[mEntryCount] = mList[--mListCount];
                return true;
            }
        }
        return false;
    }
    Entry** link = &mBuckets[bucketOf(entry->name)];
    while (*link && *link != entry) {
        link = &(*link)->next;
    }
    if (!*link) {
        return false;
    }
    *link = entry->next;
    --mEntryCount;
    mListCount = mEntryCount;
    return true;
}

// A slot never keeps a destroyed entry: the interpreter takes the entry in a defined slot as
// the local of the slot's name without asking its name again.
void Dictionary::remove(Entry* entry) {
    nameSlotsIfUnnamed();
    if (entry->elementSlot != 0) {
        mElements->erase(entry);
    } else if (!unlinkNamed(entry)) {
        return;
    }
    for (U32 i = 0; i < mSlotCount; ++i) {
        if (mSlots[i] == entry) {
            mSlots[i] = nullptr;
        }
    }
    destroyEntry(entry);
    ++mRemovalCount;
}

void Dictionary::emptyBucket(S32 index) {
    while (Entry* entry = mBuckets[index]) {
        mBuckets[index] = entry->next;
        destroyEntry(entry);
    }
}

// A call frame's table, a short list without arrays, is reset at every call: its entries
// are kept for the next call's, without the long texts they held; the hashed table and the
// arrays are emptied apart.
void Dictionary::reset() {
    releaseSlots();
    if (mHashed) {
        emptyBuckets();
        mListCount = 0;
    } else {
        for (S32 i = 0; i < mEntryCount; ++i) {
            if (mList[i]->bufferSize) {
                mList[i]->releaseBuffer();
            }
        }
    }
    mEntryCount = 0;
    if (mElements) {
        dropElements();
    }
    ++mRemovalCount;
}

__attribute__((noinline)) void Dictionary::growSlots(U32 count) {
    U32 capacity = (count + SlotClearBlock - 1) / SlotClearBlock * SlotClearBlock;
    std::unique_ptr<Entry*[]> slots(new Entry*[capacity]);
    std::unique_ptr<Entry*[]> entries(new Entry*[capacity]);
    for (U32 i = 0; i < capacity; ++i) {
        entries[i] = i < mSlotCapacity ? mSlotEntries[i] : makeEntry(nullptr);
    }
    mSlots = std::move(slots);
    mSlotEntries = std::move(entries);
    mSlotCapacity = capacity;
}

// Every defined slot's variable enters the table under its name, with its value; the
// current variable, when it was one of them, becomes its named entry.
__attribute__((noinline)) void Dictionary::nameSlots() {
    mSlotsUnnamed = false;
    for (U32 i = 0; i < mSlotCount; ++i) {
        Entry* local = mSlots[i];
        if (!local) {
            continue;
        }
        Entry* named = add(local->name);
        named->copyValue(*local);
        mSlots[i] = named;
        if (mEvalState && mEvalState->currentVariable == local) {
            mEvalState->currentVariable = named;
        }
    }
}

__attribute__((noinline)) void Dictionary::emptyBuckets() {
    for (S32 i = 0; i < mBucketCount; ++i) {
        emptyBucket(i);
    }
    mHashed = false;
    // The bucket array keeps its allocation; only the first 15 heads are used again (a
    // frame mostly has them already, which spares the reciprocal's division).
    if (mBucketCount != InitialBucketCount) {
        setBucketCount(InitialBucketCount);
    }
}

// Out of the way of the reset of a call frame without arrays, which is most of them.
__attribute__((noinline)) void Dictionary::dropElements() {
    mElements->clear(destroyEntry);
    mElements.reset();
}

const char* Dictionary::getVariable(StringTableEntry name, bool* validOut) {
    if (Entry* entry = lookup(name)) {
        if (validOut) {
            *validOut = true;
        }
        return entry->getStringValue();
    }
    if (validOut) {
        *validOut = false;
    }
    static StringTableEntry warnName = internString("$Con::WarnUndefinedVariables", false);
    const Dictionary& globals = mEvalState ? mEvalState->globalVars : *this;
    Entry* warn = globals.lookup(warnName);
    if (warn && stringToBool(warn->getStringValue())) {
        Con::logWarningIn(Con::LogSystem::Script,
                          "Variable referenced before assignment: \"%s\". %s", name,
                          Con::getCallStackString(-1, nullptr, 0));
    }
    return "";
}

void Dictionary::setVariable(StringTableEntry name, const char* value) {
    add(name)->setStringValue(value ? value : "");
}

void Dictionary::addVariable(const char* name, S32 consoleTypeId, void* nativeData) {
    Entry* entry = add(Con::internVariableName(name, '$'));
    // An entry found before may now read other data.
    ++mRemovalCount;
    entry->releaseBuffer();
    entry->type = consoleTypeId;
    entry->nativeData = nativeData;
}

void Dictionary::deleteVariables(const char* pattern) {
    Vector<Entry*> doomed;
    forEachEntry([&](Entry* entry) {
        if (matchWildcard(pattern, entry->name, false)) {
            doomed.pushBack(entry);
        }
    });
    for (Entry* entry : doomed) {
        remove(entry);
    }
}
