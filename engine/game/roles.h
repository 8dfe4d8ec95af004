// Roles: the process-wide registries of user roles (single bits of a roles mask, each with a
// name) and of named permissions (each the mask of the roles that hold it). Filled once at
// platform start and only read afterwards, on the main thread.
#pragma once

#include "platform/types.h"

class Roles {
public:
    // The stand-in answer for a role or permission name that is not registered (bit 27).
    static constexpr U32 DNE = 0x8000000;
    // The result buffer of the script function "rolesGetStrings".
    static constexpr U32 StringsBufferSize = 1024;
    // Each name appended by getStrings, with its separator, is cut to this length.
    static constexpr U32 MaxStringsPiece = 63;

    // Registers a role; a value with other than exactly one bit set is refused. Also sets
    // "$role::<name>" to the value.
    static void roleAdd(const char* name, U32 value);
    static void permissionAdd(const char* name, U32 mask);

    // The role's name; "" when the value has no role (an error first when warn is set).
    static const char* roleGetName(U32 value, bool warn);
    // DNE, with an error naming the script call stack, for an unknown name.
    static U32 roleGet(const char* name);
    // 0 for the empty name; DNE, with an error, for an unknown name.
    static U32 permissionGet(const char* name);
    // A mask-0 permission (and the empty name) grants every mask.
    static bool permissionCheck(const char* name, U32 rolesMask);
    // The names of the mask's roles, from bit 0 up, joined by single spaces.
    static void getStrings(U32 mask, char* output, U32 size);

    static void dump();
    static void dumpPermissions();

    // The built-in roles, without DNE.
    static void addBuiltinRoles();
    // The built-in roles, DNE, then the built-in permissions (platform start).
    static void addBuiltinPermissions();
};
