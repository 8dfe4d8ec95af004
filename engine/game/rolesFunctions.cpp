// The script functions over the role and permission registries. Masks arrive as unsigned
// numbers in any base ("0x" hexadecimal, a leading "0" octal) and leave as "%d" integers.
#include "game/roles.h"

#include "console/consoleFunctions.h"
#include "console/stringStack.h"
#include "platform/platformString.h"

namespace {

U32 maskArgument(const char* text) {
    return stringToUnsigned(text, nullptr, 0);
}

} // namespace

ConsoleFunction(roleGet, S32, 2, 2, "") {
    return S32(Roles::roleGet(argv[1]));
}

ConsoleFunction(rolesGetStrings, const char*, 2, 2, "") {
    char* text = Con::allocReturnString(Roles::StringsBufferSize);
    Roles::getStrings(maskArgument(argv[1]), text, Roles::StringsBufferSize);
    return text;
}

ConsoleFunction(rolesPermissionGet, S32, 2, 2, "") {
    return S32(Roles::permissionGet(argv[1]));
}

// A fourth argument is accepted and has no effect.
ConsoleFunction(rolesPermissionCheck, bool, 3, 4, "") {
    return Roles::permissionCheck(argv[1], maskArgument(argv[2]));
}

ConsoleFunction(rolesDump, void, 1, 1, "") {
    Roles::dump();
}

ConsoleFunction(rolesDumpPermissions, void, 1, 1, "") {
    Roles::dumpPermissions();
}
