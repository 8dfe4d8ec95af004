// The names of the proximity-chat line types.
#include "game/playerChat.h"

#include "platform/platformString.h"

namespace {

// Maps chat line types to script names and back through one table indexed by the enum value, so
// the names must stand in enum order.
const char* const TypeNames[] = {"regular", "yell", "whisper", "sos", "mic", "pubNotify"};
constexpr U32 TypeCount = sizeof(TypeNames) / sizeof(TypeNames[0]);
static_assert(TypeCount == PChatPubNotify + 1, "one name per chat line type");

} // namespace

PChatLineType pchatTypeFromName(const char* name) {
    if (!name) {
        return PChatRegular;
    }
    for (U32 type = 0; type < TypeCount; ++type) {
        if (stringCompareNoCase(name, TypeNames[type]) == 0) {
            return PChatLineType(type);
        }
    }
    return PChatRegular;
}

const char* pchatTypeName(U32 type) {
    // Three wire bits can also hold 6 and 7, past the table's end; both read as "pubNotify".
    return type < PChatPubNotify ? TypeNames[type] : TypeNames[PChatPubNotify];
}
