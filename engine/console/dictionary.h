// Dictionary: a table of script variables: the globals ("$" names) or the locals of one
// call frame ("%" names). Names are interned ignoring case and hashed by address. Each
// entry keeps the text, integer and float forms of its last value; the numbers of a stored
// text are read from it on the first numeric read, so building a long text never parses
// it. A native variable instead reads and writes bound program data through its console
// type.
#pragma once

#include "console/scriptNumbers.h"
#include "core/vector.h"
#include "platform/types.h"

#include <memory>

class ElementTable;
class Namespace;
class ScriptEvalState;

// The bucket index source of every table keyed by interned names.
inline U32 hashInternedPointer(StringTableEntry name) {
    return static_cast<U32>(reinterpret_cast<std::uintptr_t>(name) >> 2);
}

// value % divisor through two multiplications with the divisor's reciprocal (from
// moduloReciprocal), exact for every 32-bit value and divisor: a division costs as much as
// the rest of a variable lookup.
inline U64 moduloReciprocal(U32 divisor) {
    return ~U64(0) / divisor + 1;
}
inline U32 fastModulo(U32 value, U64 reciprocal, U32 divisor) {
    U64 fraction = reciprocal * value;
    return static_cast<U32>((static_cast<unsigned __int128>(fraction) * divisor) >> 64);
}

class Dictionary {
public:
    struct Entry {
        enum : S32 { TypeString = -1, TypeFloat = -2, TypeInt = -3 };

        explicit Entry(StringTableEntry entryName);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

        const char* getStringValue();
        S32 getIntValue() {
            if (isNative()) {
                return nativeIntValue();
            }
            readNumbers();
            return intValue;
        }
        F32 getFloatValue() {
            if (isNative()) {
                return nativeFloatValue();
            }
            readNumbers();
            return floatValue;
        }
        void setStringValue(const char* value);
        // How much of value setStringValue finds held already (see dictionary.cpp): only
        // held texts at least this long are compared.
        static constexpr U32 HeldTextCompared = 2048;
        U32 heldPrefixLength(const char* value, U32 length) const;
        // Takes the value of another entry (neither native), as its text or number.
        void copyValue(const Entry& from);
        // The same for the text formatIntText writes for value: its numbers are then known
        // without reading it, a load can hand the integer on with the text, and the digits
        // are written when the text is first read (a parameter passed a number is mostly
        // only used as one).
        inline __attribute__((always_inline)) void setIntegerText(S32 value) {
            if (isNative()) {
                setNativeInt(value);
                return;
            }
            setOwnIntegerText(value);
        }
        // The same for an entry that is not native (a parameter in its call frame's slot).
        inline __attribute__((always_inline)) void setOwnIntegerText(S32 value) {
            type = TypeString;
            textUnwritten = true;
            textIsInteger = true;
            textInteger = value;
            floatValue = static_cast<F32>(value);
            // Exact in a float up to 2^24 in magnitude; beyond, the float's rounding shows.
            intValue = value >= -16777216 && value <= 16777216 ? value : truncateToS32(floatValue);
            numbersRead = true;
        }
        // The same for the text StringStack::setFloatText holds value as: an integral
        // value's text is its integer's (setIntegerText); any other's "%g" digits are written
        // when the text or its numbers are first read (an argument passed a float).
        inline __attribute__((always_inline)) void setFloatText(F64 value) {
            S32 whole = 0;
            if (floatTextIsInteger(value, &whole)) {
                setIntegerText(whole);
                return;
            }
            setUnwrittenFloatText(value);
        }
        // The same for an entry that is not native (a parameter), inline where a call binds
        // its parameters.
        inline __attribute__((always_inline)) void setOwnFloatText(F64 value) {
            S32 whole = 0;
            if (!floatTextIsInteger(value, &whole)) {
                setUnwrittenFloatText(value);
                return;
            }
            // Below a million in magnitude: exact in a float.
            type = TypeString;
            textUnwritten = true;
            textIsInteger = true;
            textInteger = whole;
            floatValue = static_cast<F32>(whole);
            intValue = whole;
            numbersRead = true;
        }
        void setIntValue(S32 value) {
            if (isNative()) {
                setNativeInt(value);
                return;
            }
            setOwnIntValue(value);
        }
        void setFloatValue(F32 value) {
            if (isNative()) {
                setNativeFloat(value);
                return;
            }
            setOwnFloatValue(value);
        }
        // The same for an entry that is not native (a local), inline where the interpreter
        // stores its numbers.
        inline __attribute__((always_inline)) void setOwnIntValue(S32 value) {
            type = TypeInt;
            textIsInteger = false;
            textUnwritten = false;
            numbersRead = true;
            intValue = value;
            floatValue = static_cast<F32>(static_cast<U32>(value));
        }
        inline __attribute__((always_inline)) void setOwnFloatValue(F32 value) {
            type = TypeFloat;
            textIsInteger = false;
            textUnwritten = false;
            numbersRead = true;
            floatValue = value;
            intValue = truncateToS32(value);
        }
        // The empty text, as a local's own slot entry holds it when defined (it is never
        // native nor an element).
        void setEmptyText() {
            type = TypeString;
            stringValue[0] = '\0';
            textLength = 0;
            intValue = 0;
            floatValue = 0.0f;
            numbersRead = true;
            textIsInteger = false;
            textUnwritten = false;
        }
        bool isNative() const { return type >= 0; }
        void releaseBuffer();
        // Becomes a new entry of that name holding the empty text, as constructed, keeping
        // its text buffer.
        void renew(StringTableEntry entryName) {
            name = entryName;
            elementIndex = 0;
            nativeData = nullptr;
            next = nullptr;
            elementSlot = 0;
            textInteger = 0;
            setEmptyText();
        }

        // Texts this long, NUL included, are kept in the entry itself.
        static constexpr U32 InlineTextBytes = 16;

        // Null for an array element made by its base and number, until it is asked for
        // (ElementTable).
        StringTableEntry name;
        S32 type;
        S32 elementIndex = 0; // the number of an element of the table's ElementTable
        // inlineText, or a heap buffer of bufferSize bytes. Number stores keep the buffer
        // for the next text (the text in it is read only while type is TypeString).
        char* stringValue;
        // Valid once numbersRead is set; read them through getIntValue and getFloatValue.
        S32 intValue;
        F32 floatValue;
        U32 bufferSize;
        // Of the text in stringValue, while type is TypeString and the text is no integer's
        // (textIsInteger), whose length is never asked for.
        U32 textLength;
        void* nativeData;
        Entry* next;
        bool numbersRead;   // clear from a text store until the first numeric read
        bool textIsInteger; // the text is formatIntText of textInteger (see setIntegerText)
        // ...and is still to be written into stringValue (see setIntegerText); without
        // textIsInteger the text is formatFloatText of textFloat (see setFloatText). Either
        // always fits the inline text.
        bool textUnwritten;
        U8 elementSlot = 0; // its base's slot in the ElementTable; 0 for a named entry
        S32 textInteger;
        F64 textFloat = 0.0;
        char inlineText[InlineTextBytes];

    private:
        // The numbers of a stored text: its float value, and that truncated toward zero.
        void readNumbers() {
            if (!numbersRead) {
                parseNumbers();
            }
        }
        void parseNumbers();
        void setUnwrittenFloatText(F64 value);
        S32 nativeIntValue();
        F32 nativeFloatValue();
        // A native variable stores the text of the number through its type.
        void setNativeInt(S32 value);
        void setNativeFloat(F32 value);
    };

    static constexpr S32 InitialBucketCount = 15;
    // Entries a table keeps in a list, found by comparing names, until it holds more: a call
    // frame mostly has a few, for which hashing and linking cost more than the comparisons.
    static constexpr S32 ListCapacity = 8;

    Dictionary();
    ~Dictionary();
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    void init(ScriptEvalState* state, StringTableEntry scopeName, Namespace* scopeNamespace) {
        mEvalState = state;
        setScope(scopeName, scopeNamespace);
    }
    // The function a call frame is pushed for, at every call (its state set once).
    void setScope(StringTableEntry scopeName, Namespace* scopeNamespace) {
        mScopeName = scopeName;
        mScopeNamespace = scopeNamespace;
    }

    Entry* lookup(StringTableEntry name) const;
    // Inline: a table adds its entries mostly renewing the ones its last reset kept (a
    // table keeps them only while listed).
    Entry* add(StringTableEntry name) {
        nameSlotsIfUnnamed();
        if (mEntryCount < mListCount && !mElements && !listHolds(name)) {
            Entry* entry = mList[mEntryCount++];
            entry->renew(name);
            return entry;
        }
        return addOther(name);
    }
    // An array element by base and number, without its name: the entry named by the
    // identifier base followed by formatIntText(index), made first when asked; null when
    // there is none. *byName is set, with nothing done, when base cannot be an array's base
    // here or index is negative: the caller then goes by the element's name.
    Entry* element(StringTableEntry base, S32 index, bool create, bool* byName);
    // Null until the first base is taken in (findTakenElement, elementTable.h).
    const ElementTable* elementTable() const { return mElements.get(); }
    void remove(Entry* entry);
    void reset();

    // The locals of a script call, held by slot: a call binds its parameters and locals in
    // entries of the frame's own, numbered as CodeBlock::localSlots numbers them, and no
    // name is entered in the table. The first thing that asks the table by name (a lookup,
    // an add, an element, a visit; natives reading the caller's locals, eval, the debugger)
    // enters every defined slot's variable under its name, the slot then pointing at the
    // named entry: from then on the call's locals are the table's, as for code without
    // slots. beginSlots gives the frame's count slot pointers, all null (none defined).
    Entry** beginSlots(U32 count) {
        if (count > mSlotCapacity) {
            growSlots(count);
        }
        if (count == 0) {
            mSlotCount = 0;
            mSlotsUnnamed = false;
            return mSlots.get();
        }
        // Most functions have a block's worth of locals or fewer.
        for (U32 j = 0; j < SlotClearBlock; ++j) {
            mSlots[j] = nullptr;
        }
        for (U32 i = SlotClearBlock; i < count; i += SlotClearBlock) {
            for (U32 j = 0; j < SlotClearBlock; ++j) {
                mSlots[i + j] = nullptr;
            }
        }
        mSlotCount = count;
        mSlotsUnnamed = count > 0;
        return mSlots.get();
    }
    // Whether the call's locals are all in their slots, none in the table yet.
    bool slotsUnnamed() const { return mSlotsUnnamed; }
    // Defines the local of slot index (below the count begun, not defined yet, the table's
    // slots unnamed) as name holding the empty text.
    Entry* defineSlot(U32 index, StringTableEntry name) {
        Entry* entry = bindSlot(index, name);
        entry->setEmptyText();
        return entry;
    }
    // The same for a local whose value the caller sets next (a parameter): its entry, still
    // holding what it held last.
    Entry* bindSlot(U32 index, StringTableEntry name) {
        Entry* entry = mSlotEntries[index];
        entry->name = name;
        mSlots[index] = entry;
        return entry;
    }
    // A popped call frame; inline: one whose locals all stayed in slots holds nothing else.
    void endCall() {
        if (mSlotsUnnamed) {
            releaseSlots();
            return;
        }
        reset();
    }

    // The text of the variable; the empty text (and validOut false) when there is none.
    const char* getVariable(StringTableEntry name, bool* validOut = nullptr);
    void setVariable(StringTableEntry name, const char* value);
    // Binds a global to program data of a console type.
    void addVariable(const char* name, S32 consoleTypeId, void* nativeData);
    void deleteVariables(const char* pattern);
    // Writes "name = value;" lines for every variable matching pattern, sorted ignoring
    // case, to the file (appending when asked) or, without a file name, to the log.
    void exportVariables(const char* pattern, const char* fileName, bool append);
    // The best completion candidate after prevText among this table's names, or null.
    const char* tabComplete(const char* prevText, S32 baseLength, bool forward);

    // Calls visit for every entry (in no order to rely on); array elements are named first.
    template <class Visit> void forEachEntry(Visit visit) const {
        nameSlotsIfUnnamed();
        forEachNamedEntry(visit);
        if (mElements) {
            Vector<Entry*> elements;
            listElements(elements);
            for (Entry* entry : elements) {
                visit(entry);
            }
        }
    }

    StringTableEntry scopeName() const { return mScopeName; }
    Namespace* scopeNamespace() const { return mScopeNamespace; }
    S32 bucketCount() const { return mBucketCount; }
    S32 entryCount() const;
    // Raised whenever an entry is destroyed or bound to program data: an entry found while
    // it stays the same is still in the table and reads what it read.
    U32 removalCount() const { return mRemovalCount; }

private:
    // Slot pointers are cleared in blocks of this many: a clear of any length compiles to a
    // string instruction that costs more than the rest of the call.
    static constexpr U32 SlotClearBlock = 4;

    void nameSlotsIfUnnamed() const {
        if (mSlotsUnnamed) {
            // Frames are never const objects; naming changes no variable's value.
            const_cast<Dictionary*>(this)->nameSlots();
        }
    }
    void nameSlots();
    void growSlots(U32 count);
    // The slots' own entries keep no long text for the next call.
    void releaseSlots() {
        Entry** entries = mSlotEntries.get();
        for (Entry** entry = entries, **end = entries + mSlotCount; entry != end; ++entry) {
            if ((*entry)->bufferSize) {
                (*entry)->releaseBuffer();
            }
        }
        mSlotCount = 0;
        mSlotsUnnamed = false;
    }

    // The entries kept by name, not as array elements.
    template <class Visit> void forEachNamedEntry(Visit visit) const {
        if (!mHashed) {
            for (S32 i = 0; i < mEntryCount; ++i) {
                visit(mList[i]);
            }
            return;
        }
        for (S32 i = 0; i < mBucketCount; ++i) {
            for (Entry* entry = mBuckets[i]; entry; entry = entry->next) {
                visit(entry);
            }
        }
    }

    void listElements(Vector<Entry*>& elements) const;
    bool listHolds(StringTableEntry name) const {
        for (S32 i = 0; i < mEntryCount; ++i) {
            if (mList[i]->name == name) {
                return true;
            }
        }
        return false;
    }
    Entry* addOther(StringTableEntry name);
    Entry* lookupNamed(StringTableEntry name) const;
    Entry* addBesideElements(StringTableEntry name);
    // Destroys the array elements and forgets their bases.
    void dropElements();
    // Destroys the entries of a hashed table, which becomes a list again.
    void emptyBuckets();
    // Makes the named entry of a name the table does not hold.
    Entry* addNamed(StringTableEntry name);
    // The element of that name, named so when it had no name yet; *slot and *index are its
    // base's slot and number, *slot 0 when the name is no element's here.
    Entry* lookupElementByName(StringTableEntry name, U32* slot, S32* index) const;
    // Takes base in as an array's base, moving the named entries of its elements to the
    // element table: its slot there, or 0 when it cannot be one.
    U32 takeBase(StringTableEntry base);
    // Unlinks a named entry; false when it is not in the table.
    bool unlinkNamed(Entry* entry);
    U32 bucketOf(StringTableEntry name) const {
        return fastModulo(hashInternedPointer(name), mBucketReciprocal, U32(mBucketCount));
    }
    void setBucketCount(S32 count) {
        mBucketCount = count;
        mBucketReciprocal = moduloReciprocal(U32(count));
    }
    void grow();
    // Destroys the entries kept after the listed ones.
    void dropKeptEntries();
    // The listed entries go into the buckets, which then hold every entry until a reset.
    void hashList();
    void link(Entry* entry) {
        Entry** head = &mBuckets[bucketOf(entry->name)];
        entry->next = *head;
        *head = entry;
    }
    void emptyBucket(S32 index);

    StringTableEntry mScopeName = nullptr;
    Namespace* mScopeNamespace = nullptr;
    ScriptEvalState* mEvalState = nullptr;
    S32 mBucketCount = 0;
    U64 mBucketReciprocal = 0; // of mBucketCount
    U32 mRemovalCount = 0;
    // Of the named entries only; the element table counts its own.
    S32 mEntryCount = 0;
    // False while every entry is in mList (at most ListCapacity of them) and the buckets are
    // empty.
    bool mHashed = false;
    // Of mList: the entries (mEntryCount of them) first, then ones a reset emptied, kept to
    // be renewed as the next entries: a call frame then makes no entry at a call. Equal to
    // mEntryCount while hashed.
    S32 mListCount = 0;
    Entry* mList[ListCapacity];
    Entry** mBuckets = nullptr;
    std::unique_ptr<ElementTable> mElements; // made with the first base taken in
    // The slots of a call's locals (beginSlots): mSlots[i] is null, mSlotEntries[i], or,
    // once named, the table's entry. mSlotEntries are the frame's own, kept for the next
    // calls; both arrays hold mSlotCapacity, a multiple of SlotClearBlock.
    std::unique_ptr<Entry*[]> mSlots;
    std::unique_ptr<Entry*[]> mSlotEntries;
    U32 mSlotCapacity = 0;
    U32 mSlotCount = 0;
    bool mSlotsUnnamed = false;
};
