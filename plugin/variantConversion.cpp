// Page value to automation value and back.
#include "variantConversion.h"

#include "browserFuncs.h"

#include <cstring>

namespace {

// Translates script values to automation values and back, with DispatchType choosing the form.
// pageKind is the mapping that pageKindMatches tests against. toDispatchValue picks the member to
// read from the type alone, so its callers must have had a true answer from pageKindMatches first.
// toPageValue goes the other way and leaves string copying to toPageString.
NPVariantType pageKind(DispatchType type) {
    switch (type) {
    case DispatchType::BStr:
        return NPVariantType::String;
    case DispatchType::I1:
        return NPVariantType::Bool;
    case DispatchType::I2:
    case DispatchType::I4:
    case DispatchType::UI4:
        return NPVariantType::Int32;
    case DispatchType::R4:
        return NPVariantType::Double;
    case DispatchType::Void:
        break;
    }
    return NPVariantType::Void;
}

bool toPageString(const std::string& text, NPVariant& result) {
    const U32 length = static_cast<U32>(text.size());
    // The terminator is allocated and copied but not counted: "abc" takes 4 bytes and reports a
    // length of 3. The memory must be the browser's, since under NPAPI the receiver releases it.
    char* copy = static_cast<char*>(browserMemAlloc(length + 1));
    if (!copy) {
        return false;
    }
    std::memcpy(copy, text.c_str(), length + 1);
    result.type = NPVariantType::String;
    result.value.stringValue.UTF8Characters = copy;
    result.value.stringValue.UTF8Length = length;
    return true;
}

} // namespace

bool pageKindMatches(const NPVariant& value, DispatchType type) {
    // Void is ruled out first; pageKind maps it to Void, so a void page value would otherwise
    // match.
    return type != DispatchType::Void && value.type == pageKind(type);
}

DispatchValue toDispatchValue(const NPVariant& value, DispatchType type) {
    switch (type) {
    case DispatchType::BStr: {
        const NPString& text = value.value.stringValue;
        // A null pointer gives an empty string, whatever length is stated with it.
        return DispatchValue::makeString(text.UTF8Characters
                                             ? std::string(text.UTF8Characters, text.UTF8Length)
                                             : std::string());
    }
    case DispatchType::I1:
        return DispatchValue::makeInteger(type, value.value.boolValue ? 255 : 0);
    case DispatchType::I2:
        // Only the low 16 bits survive: 70000 becomes 4464.
        return DispatchValue::makeInteger(type, static_cast<S16>(value.value.intValue));
    case DispatchType::I4:
    case DispatchType::UI4:
        return DispatchValue::makeInteger(type, value.value.intValue);
    case DispatchType::R4:
        return DispatchValue::makeReal(static_cast<F32>(value.value.doubleValue));
    case DispatchType::Void:
        break;
    }
    return DispatchValue();
}

bool toPageValue(const DispatchValue& value, NPVariant& result) {
    // Set before the switch because toPageString changes the type only once its allocation has
    // succeeded.
    result.type = NPVariantType::Void;
    switch (value.type) {
    case DispatchType::BStr:
        return toPageString(value.text, result);
    case DispatchType::I1:
        result.type = NPVariantType::Bool;
        // Only the low byte counts: 255 becomes -1 and is true, while 256 becomes 0 and is false.
        result.value.boolValue = static_cast<S8>(value.integer) != 0;
        return true;
    case DispatchType::I2:
        result.type = NPVariantType::Int32;
        result.value.intValue = static_cast<S16>(value.integer);
        return true;
    case DispatchType::I4:
    case DispatchType::UI4:
        result.type = NPVariantType::Int32;
        // UI4 shares the signed page kind, so 0xFFFFFFFF reaches the page as -1.
        result.value.intValue = value.integer;
        return true;
    case DispatchType::R4:
        result.type = NPVariantType::Double;
        result.value.doubleValue = value.real;
        return true;
    case DispatchType::Void:
        break;
    }
    return true;
}
