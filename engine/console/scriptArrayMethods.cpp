// The script methods of Array other than sorting. Indexes are read with stringToInt; the
// index of a read, write or erase is taken as unsigned, so negative ones are out of range.
#include "console/scriptArray.h"

#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "platform/platformString.h"

namespace {

// Wraps a negative number to the top of the unsigned range: "-1" becomes 4294967295, so a single
// comparison with the count is enough to refuse it.
U32 indexArgument(const char* text) {
    return static_cast<U32>(stringToInt(text));
}

// The array an argument names; null, for a false answer, when it names none.
Array* arrayArgument(const char* text) {
    return Array::fromObject(Sim::lookupObject(text));
}

} // namespace

// argv[0] is the method name and argv[1] the object, so script arguments start at argv[2]. The
// limits count those two as well: 4, 4 means exactly a key and a value.
ConsoleMethod(Array, push_back, void, 4, 4, "") {
    object->pushBack(argv[2], argv[3]);
}

// Makes the same call as push_back; change both together to keep them alike.
ConsoleMethod(Array, add, void, 4, 4, "") {
    object->pushBack(argv[2], argv[3]);
}

ConsoleMethod(Array, push_front, void, 4, 4, "") {
    object->pushFront(argv[2], argv[3]);
}

// Unlike the other methods that take an index, this passes it on signed, so a negative position
// reaches Array::insert as it is.
ConsoleMethod(Array, insert, void, 5, 5, "") {
    object->insert(argv[2], argv[3], stringToInt(argv[4]));
}

ConsoleMethod(Array, pop_back, void, 2, 2, "") {
    object->popBack();
}

ConsoleMethod(Array, pop_front, void, 2, 2, "") {
    object->popFront();
}

ConsoleMethod(Array, erase, void, 3, 3, "") {
    object->erase(indexArgument(argv[2]));
}

// Clears the array and returns nothing; to test for emptiness, a script compares count with 0.
ConsoleMethod(Array, empty, void, 2, 2, "") {
    object->clear();
}

ConsoleMethod(Array, count, S32, 2, 2, "") {
    return S32(object->count());
}

ConsoleMethod(Array, getKey, const char*, 3, 3, "") {
    return object->getKey(indexArgument(argv[2]));
}

ConsoleMethod(Array, getValue, const char*, 3, 3, "") {
    return object->getValue(indexArgument(argv[2]));
}

// The new key comes before the index: setKey("a", 2) arrives as argv[2] = "a" and argv[3] = "2".
ConsoleMethod(Array, setKey, void, 4, 4, "") {
    object->setKey(argv[2], indexArgument(argv[3]));
}

ConsoleMethod(Array, setValue, void, 4, 4, "") {
    object->setValue(argv[2], indexArgument(argv[3]));
}

ConsoleMethod(Array, countKey, S32, 3, 3, "") {
    return object->countKey(argv[2]);
}

ConsoleMethod(Array, countValue, S32, 3, 3, "") {
    return object->countValue(argv[2]);
}

ConsoleMethod(Array, getIndexFromKey, S32, 3, 3, "") {
    return object->getIndexFromKey(argv[2]);
}

ConsoleMethod(Array, getIndexFromValue, S32, 3, 3, "") {
    return object->getIndexFromValue(argv[2]);
}

ConsoleMethod(Array, uniqueKey, void, 2, 2, "") {
    object->uniqueKey();
}

ConsoleMethod(Array, uniqueValue, void, 2, 2, "") {
    object->uniqueValue();
}

// True says only that the argument named an Array, not that anything was removed; on false this
// array is untouched.
ConsoleMethod(Array, crop, bool, 3, 3, "") {
    Array* other = arrayArgument(argv[2]);
    if (other) {
        object->crop(*other);
    }
    return other != nullptr;
}

ConsoleMethod(Array, append, bool, 3, 3, "") {
    Array* other = arrayArgument(argv[2]);
    if (other) {
        object->append(*other);
    }
    return other != nullptr;
}

ConsoleMethod(Array, duplicate, bool, 3, 3, "") {
    Array* other = arrayArgument(argv[2]);
    if (other) {
        object->duplicate(*other);
    }
    return other != nullptr;
}

// The position is kept in the array, not in the script, so two loops walking the same array move
// each other's place.
ConsoleMethod(Array, moveFirst, S32, 2, 2, "") {
    return object->moveFirst();
}

ConsoleMethod(Array, moveLast, S32, 2, 2, "") {
    return object->moveLast();
}

ConsoleMethod(Array, moveNext, S32, 2, 2, "") {
    return object->moveNext();
}

ConsoleMethod(Array, movePrev, S32, 2, 2, "") {
    return object->movePrev();
}

ConsoleMethod(Array, getCurrent, S32, 2, 2, "") {
    return S32(object->getCurrent());
}

ConsoleMethod(Array, echo, void, 2, 2, "") {
    object->echo();
}
