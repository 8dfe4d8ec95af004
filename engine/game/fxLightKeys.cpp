// The letter-key animation: key values and the advance of one channel.
#include "game/fxLightKeys.h"

#include <cmath>
#include <cstring>

namespace {

constexpr F32 KeyScale = 0.04f;
// A clock this many passes behind is wrapped at once rather than pass by pass.
constexpr F32 LoopWrapLimit = 16.0f;
constexpr F32 MaxKeyIndex = 1.0e9f;

// The key's letter position: "A" 0 .. "Z" 25; other characters as they are, as a signed
// byte below "A".
F32 letterPosition(const char* keys, U32 count, S32 index) {
    const S32 last = S32(count) - 1;
    const S32 at = index < 0 ? 0 : (index > last ? last : index);
    char key = keys[at];
    if (key >= 'a' && key <= 'z') {
        key = char(key - 'a' + 'A');
    }
    return F32(S8(key - 'A'));
}

} // namespace

U32 animKeyCount(const char* keys) {
    return keys ? U32(std::strlen(keys)) : 0;
}

F32 animKeyValue(const char* keys, U32 count, S32 i, S32 j, F32 f, F32 minimum, F32 maximum) {
    if (!keys || count == 0) {
        return minimum;
    }
    const F32 from = letterPosition(keys, count, i);
    const F32 to = letterPosition(keys, count, j);
    return minimum + (maximum - minimum) * KeyScale * (from + (to - from) * f);
}

AnimKeyPlace advanceAnimChannel(F32& clock, F32 seconds, F32 time, F32 step, bool lerp) {
    clock += seconds;
    if (time > 0.0f && clock > time * LoopWrapLimit) {
        clock = std::fmod(clock, time);
    }
    while (time > 0.0f && clock > time) {
        clock -= time;
    }
    AnimKeyPlace place;
    F32 x = step * clock;
    // Keys are looked up clamped to the string, so only the representable range matters.
    if (!(x >= 0.0f)) {
        x = 0.0f;
    } else if (x > MaxKeyIndex) {
        x = MaxKeyIndex;
    }
    place.i = S32(std::floor(x));
    if (lerp) {
        place.j = S32(std::ceil(x));
        place.f = x - F32(place.i);
    } else {
        place.j = place.i;
    }
    return place;
}
