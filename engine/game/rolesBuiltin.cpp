// The built-in roles and permissions, registered at platform start.
#include "game/roles.h"

#include "core/log.h"

namespace {

// One table row. For a role the mask is its own single bit; for a permission it is the union of
// the bits of the roles that hold it.
struct NamedMask {
    const char* name;
    U32 mask;
};

// In registration order; bits 4, 7, 10, 11, 20 to 26 and 28 to 31 have no role.
constexpr NamedMask BuiltinRoles[] = {
    {"staff", 0x1},      {"moderator", 0x2},    {"press", 0x4},      {"twinner", 0x8},
    {"hween", 0x20},     {"autograph", 0x40},   {"storywinner", 0x100}, {"celeb", 0x200},
    {"djam", 0x1000},    {"guide", 0x2000},     {"snooped", 0x4000}, {"media", 0x10000},
    {"host", 0x20000},   {"cohost", 0x40000},   {"subbasic", 0x80000}, {"promo", 0x8000},
};
// The count is checked while compiling, so a row added or dropped by accident stops the build
// until the number is changed too.
static_assert(sizeof(BuiltinRoles) / sizeof(BuiltinRoles[0]) == 16, "sixteen built-in roles");

// In registration order; a mask of 0 grants everyone.
constexpr NamedMask BuiltinPermissions[] = {
    {"spk", 0x0},
    {"allAccess", 0x207},
    {"answerHelpMe", 0x2003},
    {"areaVIP", 0x20F},
    {"areaLocked", 0x207},
    {"areaDressingRoom", 0x207},
    {"bots", 0x1},
    {"broadcastImage", 0xA003},
    {"coanim", 0x1},
    {"console", 0x203},
    {"cussExempt", 0x201},
    {"customspaceCreate", 0x1},
    {"customspaceEdit", 0x0},
    {"customspaceEditAny", 0x3},
    {"customspaceImmune", 0x3},
    {"customspaceMaster", 0x207},
    {"debugPassive", 0x3},
    {"debugActive", 0x1},
    {"dressingRoomSpawn", 0x207},
    {"events", 0x1},
    {"farNameOpacity", 0x203},
    {"faveAny", 0xA207},
    {"faveMeNot", 0x0},
    {"flood", 0xB207},
    {"fly", 0x207},
    {"forceFieldExempt", 0x207},
    {"freeOURLTransform", 0x207},
    {"gameEditors", 0x1},
    {"gamesInviteBots", 0x1},
    {"gamesCreate", 0x1},
    {"gatewaySpawn", 0xA207},
    {"hideBadges", 0x200},
    {"manageUsers", 0x2},
    {"manageUsersBasic", 0x3},
    {"microphones", 0x8203},
    {"motd", 0x3},
    {"musicChange", 0x10001},
    {"omnivocal", 0x203},
    {"pasteSkus", 0x10001},
    {"performerMode", 0x203},
    {"profiler", 0x1},
    {"quietHUD", 0x207},
    {"radarSeeAll", 0x3},
    {"seeRoles", 0x11207},
    {"snoop", 0x2},
    {"snoopProof", 0x3},
    {"staffPanelMain", 0x3},
    {"summon", 0x3},
    {"superSnoopProof", 0x1},
    {"TestSuites", 0x1},
    {"track", 0x207},
    {"userStats", 0x3},
};
// Masks read as sums of role bits: 0x207 is 0x200 + 0x4 + 0x2 + 0x1, so celeb, press, moderator
// and staff hold "fly"; 0x2003 gives "answerHelpMe" to guide, moderator and staff.
static_assert(sizeof(BuiltinPermissions) / sizeof(BuiltinPermissions[0]) == 52,
              "fifty-two built-in permissions");

} // namespace

// Each mask in the table must have exactly one bit set, as roleAdd refuses other values.
void Roles::addBuiltinRoles() {
    for (const NamedMask& role : BuiltinRoles) {
        roleAdd(role.name, role.mask);
    }
}

// This calls addBuiltinRoles itself, so a start-up that uses it needs no separate call for the
// roles.
void Roles::addBuiltinPermissions() {
    Con::logDebugIn(Con::LogSystem::Initialization, "Roles::addBuiltinPermissions");
    addBuiltinRoles();
    // DNE is bit 27 alone, so it passes the single-bit rule of roleAdd. No built-in permission
    // mask contains that bit.
    roleAdd("DNE", DNE);
    for (const NamedMask& permission : BuiltinPermissions) {
        permissionAdd(permission.name, permission.mask);
    }
}
