// The role and permission registries, their queries and their dumps.
#include "game/roles.h"

#include "console/callStack.h"
#include "console/callbackText.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "platform/platformString.h"

#include <cstdarg>
#include <map>
#include <string>

namespace {

// Role value to name, iterated in ascending value order.
std::map<U32, std::string>& roleRegistry() {
    // Each role is one bit, and a permission is a mask of such bits, so a check is a single AND.
    // The maps are built on first use, which lets registration run before this file's other
    // statics would be ready. Being keyed by value, this one holds one name per bit.
    static std::map<U32, std::string> registry;
    return registry;
}

// Permission name (byte order, case-sensitive) to the mask of the roles holding it.
std::map<std::string, U32>& permissionRegistry() {
    static std::map<std::string, U32> registry;
    return registry;
}

const char* callStack() {
    return Con::getCallStackString(-1, nullptr, 0);
}

// Dump lines are cut to this many characters.
constexpr U32 MaxDumpLine = 4095;

// Appends a formatted piece to a line, cutting it at the line's end.
class DumpLine {
public:
    void append(const char* format, ...) ENV_PRINTF_FORMAT(2, 3) {
        va_list arguments;
        va_start(arguments, format);
        const S32 written = formatBufferV(mText + mLength, sizeof(mText) - mLength, format,
                                          arguments);
        va_end(arguments);
        // A negative result means the text was cut. The length then sits on the last byte, so
        // later appends have room only for the terminator.
        mLength = written < 0 ? MaxDumpLine : mLength + U32(written);
    }
    void log() const {
        Con::logMessage(Con::LevelInfo, Con::LogSystem::Initialization, "%s", mText);
    }

private:
    char mText[MaxDumpLine + 1] = {};
    U32 mLength = 0;
};

} // namespace

void Roles::roleAdd(const char* name, U32 value) {
    // A power of two shares no bit with the number below it: 4 & 3 is 0 and passes, 6 & 5 is 4 and
    // is refused. Zero would pass that test, so it is ruled out separately.
    if (value == 0 || (value & (value - 1)) != 0) {
        Con::logError("Roles::roleAdd() - got non-single-bit role! 0x%.8X", value);
        return;
    }
    char variable[128];
    formatBuffer(variable, sizeof(variable), "role::%s", name);
    const Con::NumberText text{U32(value)};
    Con::setVariableValue(variable, text.text);

    // emplace leaves an existing entry alone, so a taken bit is reported first and then given the
    // new name below.
    auto inserted = roleRegistry().emplace(value, name);
    if (inserted.second) {
        return;
    }
    Con::logError("Redefining role \"%s\": old=0x%.8X new = 0x%.8X", name,
                  inserted.first->first, value);
    inserted.first->second = name;
}

void Roles::permissionAdd(const char* name, U32 mask) {
    auto inserted = permissionRegistry().emplace(name, mask);
    if (inserted.second) {
        return;
    }
    Con::logMessage(Con::LevelDebug, Con::LogSystem::Initialization,
                    "Redefining permission \"%s\": old=0x%.8X new = 0x%.8X", name,
                    inserted.first->second, mask);
    // The latest mask replaces the old one; the two are not merged.
    inserted.first->second = mask;
}

const char* Roles::roleGetName(U32 value, bool warn) {
    auto found = roleRegistry().find(value);
    if (found != roleRegistry().end()) {
        return found->second.c_str();
    }
    if (warn) {
        Con::logErrorIn(Con::LogSystem::Initialization,
                        "Roles::roleGetName() - Unknown role 0x%.8X", value);
    }
    // An unknown role gives an empty string and not null, so callers test the first character. A
    // found name points into the registry and holds only until that role is renamed.
    return "";
}

U32 Roles::roleGet(const char* name) {
    // The search runs in ascending value order, so if 0x2 and 0x8 share a name, 0x2 is returned.
    for (const auto& role : roleRegistry()) {
        if (role.second == name) {
            return role.first;
        }
    }
    Con::logError("Roles::roleGet - role \"%s\" not found. %s", name, callStack());
    return DNE;
}

U32 Roles::permissionGet(const char* name) {
    // An empty name asks for nothing: the 0 returned here makes permissionCheck pass. The name
    // itself must not be null.
    if (!*name) {
        return 0;
    }
    auto found = permissionRegistry().find(name);
    if (found == permissionRegistry().end()) {
        Con::logError("Unknown permission: \"%s\" - %s", name, callStack());
        return DNE;
    }
    return found->second;
}

bool Roles::permissionCheck(const char* name, U32 rolesMask) {
    const U32 permission = permissionGet(name);
    // One shared role is enough: permission 0x6 accepts roles 0x4 and refuses 0x8. A permission
    // registered with mask 0 accepts everyone.
    return permission == 0 || (rolesMask & permission) != 0;
}

void Roles::getStrings(U32 mask, char* output, U32 size) {
    if (size == 0) {
        return;
    }
    output[0] = '\0';
    U32 length = 0;
    for (U32 bit = 0; bit < 32; ++bit) {
        if (!(mask & (1u << bit))) {
            continue;
        }
        // A set bit without a registered role is logged and left out of the text.
        const char* name = roleGetName(1u << bit, true);
        if (!*name) {
            continue;
        }
        char piece[MaxStringsPiece + 1];
        // The space depends on what has been written, not on the bit, so skipped bits leave no gap
        // at the front.
        formatBuffer(piece, sizeof(piece), "%s%s", length ? " " : "", name);
        const S32 written = formatBuffer(output + length, size - length, "%s", piece);
        // After a cut the length stays at size - 1, so size - length is 1 for the remaining roles
        // and never wraps below zero.
        length = written < 0 ? size - 1 : length + U32(written);
    }
}

void Roles::dump() {
    for (U32 bit = 0; bit < 32; ++bit) {
        // Unassigned bits are expected here, so the lookup does not warn.
        const char* name = roleGetName(1u << bit, false);
        Con::logMessage(Con::LevelInfo, Con::LogSystem::Initialization, "0x%.8X = %s",
                        1u << bit, *name ? name : "(unassigned)");
    }
}

void Roles::dumpPermissions() {
    DumpLine header;
    header.append("||%20s", "permission");
    for (U32 bit = 0; bit < 32; ++bit) {
        header.append("||%s", roleGetName(1u << bit, false));
    }
    header.append("||");
    header.log();

    for (const auto& permission : permissionRegistry()) {
        const U32 mask = permission.second;
        DumpLine row;
        row.append("| %20s", permission.first.c_str());
        for (U32 bit = 0; bit < 32; ++bit) {
            const char* role = roleGetName(1u << bit, false);
            // The cell is padded to the role name's width even when the role is absent, which
            // keeps it under its header. An unassigned bit has zero width in both.
            row.append("| %*s", S32(stringLength(role)), (mask & (1u << bit)) ? role : "");
        }
        row.append("|");
        row.log();
    }
}
