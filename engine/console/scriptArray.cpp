// Array: its registration, entries, searches, whole-array operations and position.
#include "console/scriptArray.h"

#include "console/arrayPredicates.h"
#include "console/consoleTypes.h"
#include "core/log.h"
#include "core/stringTable.h"

#include <algorithm>
#include <functional>

// Keeps key/value pairs in a deque, with a position for stepping and searching. Incoming text
// passes through intern, so entries hold table pointers and searches intern their argument the
// same way before testing. Single-entry changes work on the deque directly, while removing repeats
// and cropping share removeTracked, which drops what a tracker object picks out. Adding or
// removing entries ends in reset, because the old position could then point at another entry or
// past the end.
IMPLEMENT_CONOBJECT(Array);

void Array::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Array");
    // Changing this on a filled array affects only texts interned afterwards; stored entries keep
    // the pointers they have.
    declareScalarField("caseSensitive", TypeBool, Offset(mCaseSensitive, Array));
    endFieldGroup("Array");
}

void Array::onRemove() {
    // Swapping with an empty temporary frees the storage too, which clear() on the deque need not
    // do.
    std::deque<Entry>().swap(mElements);
    Parent::onRemove();
}

Array* Array::fromObject(SimObject* object) {
    // Walking up the parent classes accepts objects of derived classes too, and the cast happens
    // only once the chain has reached Array.
    for (AbstractClassRep* rep = object ? object->getClassRep() : nullptr; rep;
         rep = rep->parentClass()) {
        if (rep == &smClassRep) {
            return static_cast<Array*>(object);
        }
    }
    return nullptr;
}

StringTableEntry Array::intern(const char* text) const {
    return StringTable::global()->intern(text, mCaseSensitive);
}

// The key is interned before the value.
Array::Entry Array::makeEntry(const char* key, const char* value) const {
    // Separate statements fix the order. With caseSensitive false and neither word in the table
    // yet, key "Foo" and value "foo" both become "Foo".
    Entry entry;
    entry.key = intern(key);
    entry.value = intern(value);
    return entry;
}

// ---- Entries ------------------------------------------------------------------------------

void Array::pushBack(const char* key, const char* value) {
    mElements.push_back(makeEntry(key, value));
    reset();
}

void Array::pushFront(const char* key, const char* value) {
    mElements.push_front(makeEntry(key, value));
    reset();
}

void Array::insert(const char* key, const char* value, S32 index) {
    // Signed arithmetic makes this -1 for an empty array, so the clamp gives 0 and the entry
    // becomes the first. With 3 entries, index 7 gives 2 and index -4 gives 0.
    const S32 last = S32(count()) - 1;
    const S32 at = std::max(0, std::min(index, last));
    mElements.insert(mElements.begin() + at, makeEntry(key, value));
    reset();
}

void Array::popBack() {
    if (!mElements.empty()) {
        mElements.pop_back();
        reset();
    }
}

void Array::popFront() {
    if (!mElements.empty()) {
        mElements.pop_front();
        reset();
    }
}

void Array::erase(U32 index) {
    if (index < count()) {
        mElements.erase(mElements.begin() + index);
        reset();
    }
}

void Array::clear() {
    std::deque<Entry>().swap(mElements);
    reset();
}

StringTableEntry Array::getKey(U32 index) const {
    return index < count() ? mElements[index].key : gInternedEmpty;
}

StringTableEntry Array::getValue(U32 index) const {
    return index < count() ? mElements[index].value : gInternedEmpty;
}

void Array::setKey(const char* key, U32 index) {
    StringTableEntry text = intern(key);
    if (index < count()) {
        mElements[index].key = text;
    }
}

void Array::setValue(const char* value, U32 index) {
    StringTableEntry text = intern(value);
    if (index < count()) {
        mElements[index].value = text;
    }
}

// ---- Searches -----------------------------------------------------------------------------

S32 Array::countMatches(const PredStringTestEqual& test) const {
    // Passing by reference keeps the derived test intact; by value, only its base part would be
    // copied.
    return S32(std::count_if(mElements.begin(), mElements.end(), std::cref(test)));
}

// The position itself does not move to the entry found.
S32 Array::findFromPosition(const PredStringTestEqual& test) {
    if (mElements.empty()) {
        return -1;
    }
    if (mPosition >= count()) {
        mPosition = 0;
    }
    // The search wraps: with 5 entries and position 3 it tests 3, 4, then 0, 1, 2. The entry at
    // the position comes first, so repeating a search finds the same entry until the position
    // moves.
    const auto start = mElements.begin() + mPosition;
    auto found = std::find_if(start, mElements.end(), std::cref(test));
    if (found == mElements.end()) {
        found = std::find_if(mElements.begin(), start, std::cref(test));
        // The second search ends at start, so getting start back means no match, also at position
        // 0 where its range is empty.
        if (found == start) {
            return -1;
        }
    }
    return S32(found - mElements.begin());
}

S32 Array::countKey(const char* key) const {
    return countMatches(PredKeyTestEqual(intern(key)));
}

S32 Array::countValue(const char* value) const {
    return countMatches(PredValueTestEqual(intern(value)));
}

S32 Array::getIndexFromKey(const char* key) {
    return findFromPosition(PredKeyTestEqual(intern(key)));
}

S32 Array::getIndexFromValue(const char* value) {
    return findFromPosition(PredValueTestEqual(intern(value)));
}

// ---- Whole arrays -------------------------------------------------------------------------

void Array::removeTracked(PredStringTracker& tracker) {
    // The tracker carries state from entry to entry, so it goes by reference; the algorithm may
    // copy a predicate passed by value. Survivors keep their order.
    mElements.erase(std::remove_if(mElements.begin(), mElements.end(), std::ref(tracker)),
                    mElements.end());
    reset();
}

void Array::uniqueKey() {
    // Nothing is recorded beforehand here, unlike in crop.
    PredKeyTracker tracker(true);
    removeTracked(tracker);
}

void Array::uniqueValue() {
    PredValueTracker tracker(true);
    removeTracked(tracker);
}

// The other array's keys are all recorded first, so cropping an array by itself empties it.
void Array::crop(const Array& other) {
    PredKeyTracker tracker(false);
    for (const Entry& entry : other.mElements) {
        tracker.addSeen(entry.key);
    }
    removeTracked(tracker);
}

// The count is taken first, so appending an array to itself doubles it once.
void Array::append(const Array& other) {
    const U32 total = other.count();
    for (U32 i = 0; i < total; ++i) {
        mElements.push_back(other.mElements[i]);
    }
    reset();
}

// An array is already its own copy.
void Array::duplicate(const Array& other) {
    if (&other != this) {
        // Only the entries are copied, sharing the interned texts; caseSensitive stays this
        // array's own.
        mElements = other.mElements;
    }
    reset();
}

void Array::echo() const {
    Con::logInfo("Array Listing:");
    Con::logInfo("Index   Key       Value");
    for (U32 i = 0; i < count(); ++i) {
        Con::logInfo("%d    [%s]    =>    %s", S32(i), mElements[i].key, mElements[i].value);
    }
}

// ---- Position -----------------------------------------------------------------------------

S32 Array::moveFirst() {
    mPosition = 0;
    return 0;
}

S32 Array::moveLast() {
    // On an empty array the unsigned count() - 1 would wrap, so the position is left alone.
    if (mElements.empty()) {
        return -1;
    }
    mPosition = count() - 1;
    return S32(mPosition);
}

S32 Array::moveNext() {
    if (mPosition >= count()) {
        return -1;
    }
    // With 3 entries, a move from 2 sets the position to 3 and answers -1; further calls stay
    // there, and movePrev then returns to 2.
    ++mPosition;
    return mPosition < count() ? S32(mPosition) : -1;
}

S32 Array::movePrev() {
    // Stops the unsigned position from wrapping below 0.
    if (mPosition == 0) {
        return -1;
    }
    --mPosition;
    return S32(mPosition);
}
