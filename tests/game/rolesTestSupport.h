// For the tests that need the roles the program's start registers: the built-in roles and
// permissions, registered once per test program.
#pragma once

#include "game/roles.h"

inline void addBuiltinRolesOnce() {
    static bool registered = false;
    if (!registered) {
        Roles::addBuiltinPermissions();
        registered = true;
    }
}
