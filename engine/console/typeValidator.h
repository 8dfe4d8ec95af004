// TypeValidator: a range check applied to a declared field each time it is set by name.
// One validator may serve several fields; it learns the index of the field it was last
// declared with, for its messages.
#pragma once

#include "platform/types.h"

class SimObject;

class TypeValidator {
public:
    // Checks the value at typePtr and corrects it in place.
    virtual void validateType(SimObject* object, void* typePtr) = 0;

    S32 fieldIndex() const { return mFieldIndex; }
    void setFieldIndex(S32 index) { mFieldIndex = index; }

protected:
    // Validators are static objects, never deleted through this base.
    ~TypeValidator() = default;

private:
    S32 mFieldIndex = -1;
};
