// The hosted 3-D browser control's properties and methods: names in the order of the page's
// identifiers, dispatch ids, automation types, and how the page bridge treats each method.
#pragma once

#include "dispatchControl.h"
#include "platform/types.h"

namespace WorldControlTable {

constexpr U32 PropertyCount = 21;
constexpr U32 MethodCount = 95;
constexpr U32 MaxMethodParams = 8;
constexpr S32 FirstMethodDispatchId = 15; // a method's id is this plus its index

enum class Rule : U8 {
    Bridged = 0,      // called after the argument rules
    AnswersFalse = 1, // listed to the page, but a call answers false
    Refused = 2,      // neither listed nor called
};

struct Property {
    const char* name;
    S32 dispatchId;
    DispatchType type;
    bool writable;
};

struct Method {
    const char* name;
    Rule rule;
    bool optionalStrings; // missing or non-string arguments become empty strings
    DispatchType result;
    U8 paramCount;
    DispatchType params[MaxMethodParams];
};

extern const Property properties[PropertyCount];
extern const Method methods[MethodCount];

inline S32 methodDispatchId(U32 index) {
    return FirstMethodDispatchId + static_cast<S32>(index);
}

// Indices of the entries the plug-in itself uses.
constexpr U32 SetObserverWndMethod = 34;
constexpr U32 OnUrlNotify2Method = 40;
constexpr U32 HWndProperty = 18;

} // namespace WorldControlTable
