// The process's special folders: working, temporary and per-user data folders.
#include "platform/platformFileSystem.h"

#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformString.h"
#include "platformLinux/linuxPath.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Works out the working, temporary and per-user data folders from the environment, the password
// database and the system, and hands them out as interned strings. Each of the three getters
// computes its folder on the first call and keeps it in a function-local static, so later changes
// to the environment or the working directory are not seen. For the same reason
// setInstallationFlags has to run before the first getUserDataDirectory, whose folder name depends
// on the flags.
constexpr U32 FolderTextSize = 2048;

InstallationFlags gInstallationFlags;

bool isAbsolute(const char* path) {
    return path && path[0] == '/';
}

StringTableEntry readWorkingDirectory() {
    char buffer[FolderTextSize];
    if (!getcwd(buffer, sizeof(buffer))) {
        // A failed getcwd leaves the buffer's content undefined, so it is cut to an empty string
        // before interning.
        buffer[0] = '\0';
    }
    return internString(buffer, true);
}

StringTableEntry readTempDirectory() {
    const char* folder = getenv("TMPDIR");
    if (!isAbsolute(folder)) {
        folder = "/tmp";
    }
    char buffer[FolderTextSize];
    const U32 length = stringLength(folder);
    // The result ends in a slash either way: "/var/tmp" becomes "/var/tmp/", and "/var/tmp/" stays
    // as it is. An absolute folder has at least one character, so length - 1 is in range.
    const bool endsWithSlash = folder[length - 1] == '/';
    if (formatBuffer(buffer, sizeof(buffer), "%s%s", folder, endsWithSlash ? "" : "/") < 0) {
        return internString("/tmp/", true);
    }
    return internString(buffer, true);
}

// $XDG_DATA_HOME when it is absolute, else ~/.local/share.
bool userDataBase(char* buffer, U32 size) {
    const char* dataHome = getenv("XDG_DATA_HOME");
    if (isAbsolute(dataHome)) {
        return formatBuffer(buffer, size, "%s", dataHome) >= 0;
    }
    const char* home = getenv("HOME");
    char entryText[FolderTextSize];
    passwd entry;
    passwd* found = nullptr;
    // The password database is asked only when HOME is unset or relative. pw_dir points into
    // entryText, which therefore has to live until the path is formatted below.
    if (!isAbsolute(home) &&
        getpwuid_r(getuid(), &entry, entryText, sizeof(entryText), &found) == 0 && found) {
        home = found->pw_dir;
    }
    return isAbsolute(home) && formatBuffer(buffer, size, "%s/.local/share", home) >= 0;
}

bool isFolder(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

StringTableEntry buildUserDataDirectory() {
    char base[ResolvedPathSize];
    char folder[ResolvedPathSize];
    if (!userDataBase(base, sizeof(base))) {
        return internString("", true);
    }
    const char* name = userDataFolderName(gInstallationFlags);
    if (formatBuffer(folder, sizeof(folder), "%s/%s/", base, name) < 0) {
        Con::logError("getUserDataDirectory: path too long: %s/%s", base, name);
        return internString("", true);
    }
    // The folder's existence is checked afterwards with isFolder, so one that was already there
    // counts as success and one that could not be made gives an empty string.
    makeDirectoryPath(folder);
    folder[stringLength(folder) - 1] = '\0';
    return internString(isFolder(folder) ? folder : "", true);
}

} // namespace

StringTableEntry getWorkingDirectory() {
    static const StringTableEntry directory = readWorkingDirectory();
    return directory;
}

StringTableEntry getTempDirectory() {
    static const StringTableEntry directory = readTempDirectory();
    return directory;
}

void setInstallationFlags(const InstallationFlags& flags) {
    gInstallationFlags = flags;
}

// The first flag set wins, in the order standalone, staging, stagingRc, alpha: with both
// standalone and alpha set, the standalone folder is used.
const char* userDataFolderName(const InstallationFlags& flags) {
    if (flags.standalone) {
        return "Brackenloft/Orbly-Standalone";
    }
    if (flags.staging) {
        return "Brackenloft/Orbly-Staging";
    }
    if (flags.stagingRc) {
        return "Brackenloft/Orbly-StagingRC";
    }
    if (flags.alpha) {
        return "Brackenloft/Orbly-Alpha";
    }
    return "Brackenloft/Orbly";
}

StringTableEntry getUserDataDirectory() {
    static const StringTableEntry directory = buildUserDataDirectory();
    return directory;
}

StringTableEntry getVirtualStoreDir() {
    return internString("", true);
}
