// The proximity-chat line types of the avatar, 3 bits on the wire, and their script names.
#pragma once

#include "platform/types.h"

enum PChatLineType : U32 {
    PChatRegular = 0,
    PChatYell = 1,
    PChatWhisper = 2,
    PChatSos = 3,
    PChatMic = 4,
    PChatPubNotify = 5,
};

constexpr U32 PChatLineTypeBits = 3;

// The type of a name, compared without regard to case; any other name (or none) is regular.
PChatLineType pchatTypeFromName(const char* name);
// The name of a type; every value above "mic" is "pubNotify".
const char* pchatTypeName(U32 type);
