// The comparisons and the seen-text record of the Array function objects.
#include "console/arrayPredicates.h"

#include "platform/platformString.h"

namespace {

// Not-a-number (from a text such as "nan") takes the place of 0, so that numbers always
// keep a strict weak order.
F32 numericValue(const char* text) {
    const F32 value = stringToFloat(text);
    return value == value ? value : 0.0f;
}

} // namespace

// Numbers give -1, 0 or 1 rather than their difference: the sign is the same, and two
// infinities of one sign compare equal instead of giving not-a-number.
F32 PredStringChecker::compare(const char* a, const char* b) const {
    if (mCompareAsText) {
        return F32(mIgnoreCase ? stringCompareNoCase(a, b) : stringCompare(a, b));
    }
    const F32 left = numericValue(a);
    const F32 right = numericValue(b);
    return left < right ? -1.0f : (left > right ? 1.0f : 0.0f);
}

bool PredStringTracker::track(StringTableEntry text) {
    if (mSeen.count(text)) {
        return true;
    }
    if (mAddUnseen) {
        mSeen.insert(text);
    }
    return false;
}

// Descending negates the comparison rather than reversing the result, so a stable sort
// keeps equal entries in their order in both directions.
bool PredStringCompare::before(StringTableEntry a, StringTableEntry b) const {
    const F32 order = compare(a, b);
    return (mDescending ? -order : order) < 0.0f;
}
