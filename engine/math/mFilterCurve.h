// FilterCurve: a transfer curve on [0, 1] given by evenly spaced point values (point i at
// t = i / (count - 1)) and sampled with a clamped Catmull-Rom spline. Its storage is exactly a
// Vector<F32>, so a field holding one is a float-list field.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class FilterCurve : public Vector<F32> {
public:
    // Replaces the points by the values read: one text is split at blanks (its first 1023
    // characters), several texts give one value each; non-numbers read as 0.
    void parse(S32 argc, const char* const* argv);
    // The curve at t, t clamped to [0, 1], the result clamped to [0, 1]; 0 below two points.
    F32 sample(F32 t) const;
    // Point i := i / (count - 1), keeping the count (one point becomes 0).
    void setIdentity();
};

static_assert(sizeof(FilterCurve) == sizeof(Vector<F32>), "FilterCurve is stored as a float list");
