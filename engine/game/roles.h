// Roles: the registries of user roles and named permissions.
#pragma once

class Roles {
public:
    // Registers the built-in roles and permissions (platform start).
    static void addBuiltinPermissions();
};
