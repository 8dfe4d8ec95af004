// Helpers of the Array tests: arrays made from key/value tables and a compact listing.
#pragma once

#include "console/scriptArray.h"
#include "core/stringTable.h"
#include "simTestSupport.h"

#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::pair<const char*, const char*>> ArrayPairs;

// A registered array holding the pairs in order. Arrays are case-sensitive unless asked
// otherwise, so that what they store does not depend on which case variant of a text the
// string table met first.
inline Array* makeArray(const ArrayPairs& pairs, bool caseSensitive = true) {
    Array* array = registered(new Array());
    array->setModStaticFields(true);
    array->setFieldByName(internString("caseSensitive"), nullptr, caseSensitive ? "1" : "0");
    for (const auto& pair : pairs) {
        callMethod(array, "push_back", {pair.first, pair.second});
    }
    return array;
}

// "key:value" of every entry, separated by blanks, read through the script methods.
inline std::string listing(Array* array) {
    std::string text;
    const int count = std::stoi(callMethod(array, "count"));
    for (int i = 0; i < count; ++i) {
        const std::string index = std::to_string(i);
        text += (i ? " " : "") + callMethod(array, "getKey", {index.c_str()}) + ":" +
                callMethod(array, "getValue", {index.c_str()});
    }
    return text;
}
