// The letter-key animation of the animated lights: a string of letters played over time,
// "A" the channel's minimum and "Z" its maximum, with or without interpolation between keys.
#pragma once

#include "platform/types.h"

// The number of keys of a key string (0 for none).
U32 animKeyCount(const char* keys);
// The value between minimum and maximum at keys i and j with fraction f between them.
// Indices past the string are taken at its last key; an empty string yields the minimum.
F32 animKeyValue(const char* keys, U32 count, S32 i, S32 j, F32 f, F32 minimum, F32 maximum);

// Where one channel stands in its key string: indices i and j and the fraction between.
struct AnimKeyPlace {
    S32 i = 0;
    S32 j = 0;
    F32 f = 0.0f;
};

// Advances the channel clock by seconds, wrapped into 0..time, and places it on the keys
// with the channel's index step.
AnimKeyPlace advanceAnimChannel(F32& clock, F32 seconds, F32 time, F32 step, bool lerp);
