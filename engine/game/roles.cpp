// The built-in roles and permissions.
#include "game/roles.h"

#include "core/log.h"

void Roles::addBuiltinPermissions() {
    Con::logDebugIn(Con::LogSystem::Initialization, "Roles::addBuiltinPermissions");
}
