// The range validators and their shared message.
#include "console/validators.h"

#include "console/simObject.h"
#include "core/log.h"
#include "platform/platformAssert.h"
#include "platform/platformString.h"

#include <cstdarg>

namespace {

// Clamps numeric fields to a range and reports a value found outside it. Each validateType tests
// the value, has consoleError describe the object, the field and the bounds, and only then
// corrects the value through the pointer, so the result is left in the field itself.
constexpr U32 MessageSize = 1024;

const char* validatedFieldName(const TypeValidator& validator, const SimObject* object) {
    const Vector<AbstractClassRep::Field>& fields = object->getClassRep()->fieldList();
    S32 index = validator.fieldIndex();
    // The index is -1 until a field is declared with the validator, so the sign is tested before
    // the cast to U32.
    return index >= 0 && U32(index) < fields.size() ? fields[U32(index)].fieldName : "(unknown)";
}

} // namespace

void consoleError(const TypeValidator& validator, SimObject* object, const char* format, ...) {
    char message[MessageSize];
    va_list arguments;
    va_start(arguments, format);
    formatBufferV(message, sizeof(message), format, arguments);
    va_end(arguments);
    const char* name = object->getObjectName() ? object->getObjectName() : "unnamed";
    Con::logWarning("%s - %s(%d) - invalid value for %s: %s", object->getClassRep()->className(),
                    name, S32(object->getId()), validatedFieldName(validator, object), message);
}

void FRangeValidator::validateType(SimObject* object, void* typePtr) {
    F32& value = *static_cast<F32*>(typePtr);
    if (mMinimum > value || value > mMaximum) {
        consoleError(*this, object, "Must be between %g and %g", double(mMinimum),
                     double(mMaximum));
    }
    if (value < mMinimum) {
        value = mMinimum;
    } else if (value > mMaximum) {
        value = mMaximum;
    }
}

IRangeValidatorScaled::IRangeValidatorScaled(S32 factor, S32 minimum, S32 maximum)
    : mFactor(factor), mMinimum(minimum), mMaximum(maximum) {
    // validateType divides by the factor, so zero must not get past here.
    AssertFatal(factor > 0, "IRangeValidatorScaled: the factor must be positive");
}

void IRangeValidatorScaled::validateType(SimObject* object, void* typePtr) {
    S32& value = *static_cast<S32*>(typePtr);
    // Divided before the test, so the bounds and the message are in scaled units: with factor 32,
    // a set of 100 becomes 3. The division drops the fraction toward zero, and a second call on
    // the same value would divide it again.
    value /= mFactor;
    if (value < mMinimum || value > mMaximum) {
        consoleError(*this, object, "Scaled value must be between %d and %d", mMinimum, mMaximum);
    }
    if (value < mMinimum) {
        value = mMinimum;
    } else if (value > mMaximum) {
        value = mMaximum;
    }
}
