// The world layer's page scripting: properties and methods of the hosted control by the
// identifiers obtained at creation, with the page's argument rules.
#include "worldPluginWnd.h"

#include "variantConversion.h"

using namespace WorldControlTable;

// Answers the page's script requests by turning an identifier into a table index and passing the
// call to the hosted control. The identifiers sit in mPropertyIds and mMethodIds in table order,
// so an index found there also selects the table row. Arguments pass pageKindMatches before
// toDispatchValue converts them, and answers return through toPageValue. Without a control, reads,
// writes and calls answer false, while hasProperty and hasMethod still answer from the tables.
S32 CWorldPluginWnd::propertyIndex(NPIdentifier name) const {
    for (U32 i = 0; name && i < PropertyCount; ++i) {
        if (mPropertyIds[i] == name) {
            return static_cast<S32>(i);
        }
    }
    return -1;
}

S32 CWorldPluginWnd::methodIndex(NPIdentifier name) const {
    // Testing name in the loop condition means a null identifier matches nothing, even if an entry
    // is null too.
    for (U32 i = 0; name && i < MethodCount; ++i) {
        if (mMethodIds[i] == name) {
            return static_cast<S32>(i);
        }
    }
    return -1;
}

bool CWorldPluginWnd::hasProperty(NPIdentifier name) {
    return propertyIndex(name) >= 0;
}

bool CWorldPluginWnd::hasMethod(NPIdentifier name) {
    const S32 index = methodIndex(name);
    // Only Refused hides a method; AnswersFalse is reported here and then stopped by the rule test
    // in invoke.
    return index >= 0 && methods[index].rule != Rule::Refused;
}

bool CWorldPluginWnd::getProperty(NPIdentifier name, NPVariant* result) {
    const S32 index = propertyIndex(name);
    if (!name || !mControl || !result) {
        return false;
    }
    result->type = NPVariantType::Void;
    DispatchValue value;
    // An unknown name fails only here, after the result was made void; a missing name, control or
    // result fails earlier and writes nothing.
    if (index < 0 || !mControl->getProperty(static_cast<U32>(index), value)) {
        return false;
    }
    return toPageValue(value, *result);
}

bool CWorldPluginWnd::setProperty(NPIdentifier name, const NPVariant* value) {
    const S32 index = propertyIndex(name);
    if (!name || !mControl || !value || index < 0 || !properties[index].writable) {
        return false;
    }
    const DispatchType type = properties[index].type;
    // Kinds are not coerced: a double given to an I4 property is refused, even if it holds a whole
    // number.
    if (!pageKindMatches(*value, type)) {
        return false;
    }
    return mControl->putProperty(static_cast<U32>(index), toDispatchValue(*value, type));
}

bool CWorldPluginWnd::invoke(NPIdentifier name, const NPVariant* args, U32 count,
                             NPVariant* result) {
    const S32 index = methodIndex(name);
    if (!name || !mControl || index < 0 || methods[index].rule != Rule::Bridged) {
        return false;
    }
    // A result is needed even for methods that return nothing, because callMethod writes to it.
    // Null args are accepted only with a count of 0.
    if (!result || (count > 0 && !args)) {
        return false;
    }
    return callMethod(static_cast<U32>(index), args, count, result);
}

bool CWorldPluginWnd::callMethod(U32 index, const NPVariant* args, U32 count,
                                 NPVariant* result) {
    const Method& method = methods[index];
    // Too few arguments fail unless the method has optional strings. Extra ones are ignored: with
    // two parameters, a third argument is not read.
    if (!method.optionalStrings && count < method.paramCount) {
        return false;
    }
    DispatchValue values[MaxMethodParams];
    for (U32 i = 0; i < method.paramCount; ++i) {
        // The test on count must come first, since with optionalStrings the page may pass fewer
        // arguments than the loop visits.
        const bool given = i < count && pageKindMatches(args[i], method.params[i]);
        if (method.optionalStrings) {
            // The filler is a string whatever the parameter's type, and the control wrapper
            // compares types exactly, so a missing argument passes only where the parameter is a
            // BStr.
            values[i] = given ? toDispatchValue(args[i], method.params[i])
                              : DispatchValue::makeString("");
        } else if (!given) {
            return false;
        } else {
            values[i] = toDispatchValue(args[i], method.params[i]);
        }
    }
    result->type = NPVariantType::Void;
    DispatchValue answer;
    if (!mControl->callMethod(index, values, method.paramCount, answer)) {
        return false;
    }
    return toPageValue(answer, *result);
}
