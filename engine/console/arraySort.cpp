// Array sorting: Array::sortElements and its 24 script methods.
#include "console/scriptArray.h"

#include "console/arrayPredicates.h"
#include "console/consoleFunctions.h"
#include "platform/platformString.h"

#include <algorithm>
#include <functional>

void Array::sortWith(const PredStringCompare& compare, bool stable) {
    if (stable) {
        std::stable_sort(mElements.begin(), mElements.end(), std::cref(compare));
    } else {
        std::sort(mElements.begin(), mElements.end(), std::cref(compare));
    }
}

// Text sorts ignore the case of ASCII letters whatever caseSensitive says.
void Array::sortElements(bool byValue, bool descending, bool numeric, bool stable) {
    if (byValue) {
        sortWith(PredValueCompare(!numeric, descending), stable);
    } else {
        sortWith(PredKeyCompare(!numeric, descending), stable);
    }
    reset();
}

// Each family of three methods: the plain name takes an optional argument that asks for
// descending order when true; the names ending in "a" and "d" sort ascending and
// descending. Names starting "ssort" sort stably, an "n" after "sort" compares numbers and
// a "k" orders by key instead of value.
#define ARRAY_SORT_FAMILY(name, byValue, numeric, stable)                                          \
    ConsoleMethod(Array, name, void, 2, 3, "") {                                                   \
        object->sortElements(byValue, argc > 2 && stringToBool(argv[2]), numeric, stable);         \
    }                                                                                              \
    ConsoleMethod(Array, name##a, void, 2, 2, "") {                                                \
        object->sortElements(byValue, false, numeric, stable);                                     \
    }                                                                                              \
    ConsoleMethod(Array, name##d, void, 2, 2, "") {                                                \
        object->sortElements(byValue, true, numeric, stable);                                      \
    }

// (name, by value, numeric, stable)
ARRAY_SORT_FAMILY(sort, true, false, false)
ARRAY_SORT_FAMILY(sortk, false, false, false)
ARRAY_SORT_FAMILY(sortn, true, true, false)
ARRAY_SORT_FAMILY(sortnk, false, true, false)
ARRAY_SORT_FAMILY(ssort, true, false, true)
ARRAY_SORT_FAMILY(ssortk, false, false, true)
ARRAY_SORT_FAMILY(ssortn, true, true, true)
ARRAY_SORT_FAMILY(ssortnk, false, true, true)
