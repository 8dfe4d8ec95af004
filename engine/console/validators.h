// Range validators for declared numeric fields: each set of such a field by name is checked
// and clamped in place, and a value out of range is reported. Validators never refuse.
#pragma once

#include "console/typeValidator.h"

// Logs at warn level "class - name(id) - invalid value for field: message", the message
// formatted from format and the arguments (at most 1023 characters).
void consoleError(const TypeValidator& validator, SimObject* object, const char* format, ...)
    ENV_PRINTF_FORMAT(3, 4);

// An F32 field kept between minimum and maximum.
class FRangeValidator : public TypeValidator {
public:
    FRangeValidator(F32 minimum, F32 maximum) : mMinimum(minimum), mMaximum(maximum) {}
    void validateType(SimObject* object, void* typePtr) override;

private:
    F32 mMinimum;
    F32 mMaximum;
};

// An S32 field divided by factor (a millisecond field turned into ticks, say), then kept
// between minimum and maximum.
class IRangeValidatorScaled : public TypeValidator {
public:
    IRangeValidatorScaled(S32 factor, S32 minimum, S32 maximum);
    void validateType(SimObject* object, void* typePtr) override;

private:
    S32 mFactor;
    S32 mMinimum;
    S32 mMaximum;
};
