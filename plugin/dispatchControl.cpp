// Makers of automation values.
#include "dispatchControl.h"

// Each maker starts from a default Void value, then sets the type and the one field that holds
// that type's payload; the other fields keep their defaults.
DispatchValue DispatchValue::makeString(const std::string& value) {
    DispatchValue result;
    result.type = DispatchType::BStr;
    result.text = value;
    return result;
}

DispatchValue DispatchValue::makeInteger(DispatchType type, S32 value) {
    DispatchValue result;
    result.type = type;
    result.integer = value;
    return result;
}

DispatchValue DispatchValue::makeReal(F32 value) {
    DispatchValue result;
    result.type = DispatchType::R4;
    result.real = value;
    return result;
}
