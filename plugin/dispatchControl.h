// The automation interface of a hosted control: values by type, calls by dispatch id, and
// the entry a control library exports to create its controls.
#pragma once

#include "platform/types.h"
#include "windowSystem.h"

#include <string>

// Automation value types. Strings cross as narrow (UTF-8) text.
enum class DispatchType : U8 {
    Void = 0,
    BStr = 1,
    I1 = 2,  // truth value: 255 true, 0 false
    I2 = 3,
    I4 = 4,
    UI4 = 5,
    R4 = 6,
};

enum class DispatchKind : U8 {
    Method = 0,
    PropertyGet = 1,
    PropertyPut = 2,
};

struct DispatchValue {
    DispatchType type = DispatchType::Void;
    S32 integer = 0; // I1, I2, I4 and UI4 (its 32 bits)
    F32 real = 0;    // R4
    std::string text; // BSTR

    static DispatchValue makeString(const std::string& value);
    static DispatchValue makeInteger(DispatchType type, S32 value);
    static DispatchValue makeReal(F32 value);
};

// A hosted control. Its window (given at creation) receives the messages posted to it.
class DispatchControl : public WindowTarget {
public:
    // One call by dispatch id. The result arrives typed as asked (Void for none); false
    // when the control refuses the call or the id.
    virtual bool invoke(S32 dispatchId, DispatchKind kind, const DispatchValue* args,
                        U32 count, DispatchType resultType, DispatchValue& result) = 0;
};

// A control library exports this entry under the name "createDispatchControl": a new
// control of the class, living in the window given, or null for an unknown class.
extern "C" typedef DispatchControl* (*CreateDispatchControlFn)(const char* classId,
                                                               WindowHandle window);
