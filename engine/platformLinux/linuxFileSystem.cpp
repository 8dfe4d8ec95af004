// Whole-file utilities and folder creation over POSIX calls.
#include "platform/platformFileSystem.h"

#include "core/log.h"
#include "platform/platformFile.h"
#include "platform/platformString.h"
#include "platformLinux/linuxPath.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr U32 CopyChunkBytes = 32768;
constexpr U64 SecondsFrom1601To1970 = 11644473600ull;
constexpr U64 FileTimeTicksPerSecond = 10000000ull;

struct ErrorName {
    int error;
    const char* name;
};

// These names serve only the log line of replaceFile; other errors appear there as "UNKNOWN_ERROR"
// beside their number.
const ErrorName ReplacementErrorNames[] = {
    {EINVAL, "ERROR_INVALID_PARAMETER"},
    {EXDEV, "ERROR_UNABLE_TO_MOVE_REPLACEMENT"},
};

const char* replacementErrorName(int error) {
    for (const ErrorName& row : ReplacementErrorNames) {
        if (row.error == error) {
            return row.name;
        }
    }
    return "UNKNOWN_ERROR";
}

// Finds the path whatever its case and follows symbolic links; info is filled only when this
// returns true.
bool statPath(const char* path, struct stat& info) {
    char resolved[ResolvedPathSize];
    return resolvePathCase(path, resolved, sizeof(resolved)) && stat(resolved, &info) == 0;
}

bool statRegularFile(const char* path, struct stat& info) {
    return path && path[0] && statPath(path, info) && S_ISREG(info.st_mode);
}

// Equal device and inode mean one file, even under two names through links. A path that does not
// exist, such as a new copy destination, is never the same.
bool isSameFile(const char* a, const char* b) {
    struct stat first;
    struct stat second;
    return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// The last chunk arrives together with EndOfStream, so it is written before the end is tested. A
// file of 40000 bytes comes as 32768 with Ok and then 7232 with EndOfStream.
bool copyContents(File& in, File& out) {
    U8 chunk[CopyChunkBytes];
    for (;;) {
        U32 got = 0;
        const IoStatus status = in.read(sizeof(chunk), chunk, &got);
        if (status != IoStatus::Ok && status != IoStatus::EndOfStream) {
            return false;
        }
        if (got > 0 && out.write(got, chunk) != IoStatus::Ok) {
            return false;
        }
        if (status == IoStatus::EndOfStream) {
            return true;
        }
    }
}

// Creates an empty file beside path with a unique name and the permissions of modeSource,
// so a copy can be written completely before it takes path's place.
bool makeSiblingFile(const char* path, const char* modeSource, char* sibling) {
    struct stat info;
    if (stat(modeSource, &info) != 0 ||
        formatBuffer(sibling, ResolvedPathSize, "%s.XXXXXX", path) < 0) {
        return false;
    }
    // mkstemp fills in the six X characters in place and creates the file in one step, so no other
    // process can take the name in between.
    const int handle = mkstemp(sibling);
    if (handle < 0) {
        return false;
    }
    close(handle);
    // mkstemp gives access to the owner alone, so the source's permissions are set here; the mask
    // drops the file type bits.
    chmod(sibling, info.st_mode & 07777);
    return true;
}

// rename cannot cross file systems; there the replacement is copied, then removed.
bool moveAcrossFileSystems(const char* replacement, const char* target) {
    if (!copyFile(replacement, target)) {
        return false;
    }
    // Only removed once the copy is complete. If this fails, target already has the new contents
    // and the replacement is still there, yet the result is false.
    if (unlink(replacement) != 0) {
        Con::logErrorIn(Con::LogSystem::Logging, "failed file deletion: %s, error code: %d",
                        replacement, errno);
        return false;
    }
    return true;
}

// Counts ticks of 100 nanoseconds from 1601. Unix second 1 with 500 nanoseconds becomes
// 11644473601 * 10000000 + 5 = 116444736010000005.
FileTime toFileTime(const statx_timestamp& time) {
    return (static_cast<U64>(time.tv_sec) + SecondsFrom1601To1970) * FileTimeTicksPerSecond +
           time.tv_nsec / 100;
}

} // namespace

bool deleteFile(const char* path) {
    if (!path || stringLength(path) > DeleteFileMaxPathLength) {
        return false;
    }
    char resolved[ResolvedPathSize];
    resolvePathCase(path, resolved, sizeof(resolved));
    if (unlink(resolved) == 0) {
        return true;
    }
    Con::logWarning("Failed to delete %s: %d", path, errno);
    return false;
}

// The data goes to a temporary file beside the destination, which then takes its place by rename.
// Until then an existing destination keeps its old contents, and a failed copy leaves it as it
// was.
bool copyFile(const char* source, const char* destination) {
    char from[ResolvedPathSize];
    char to[ResolvedPathSize];
    if (!resolvePathCase(source, from, sizeof(from)) ||
        !resolvePathCase(destination, to, sizeof(to)) || isSameFile(from, to)) {
        return false;
    }
    File in;
    char temporary[ResolvedPathSize];
    // The source is opened first, so a missing one leaves no temporary file behind.
    if (in.open(from, File::Read) != IoStatus::Ok || !makeSiblingFile(to, from, temporary)) {
        return false;
    }
    File out;
    bool copied = out.open(temporary, File::Write) == IoStatus::Ok && copyContents(in, out);
    // Closing comes before the rename and is checked, because some write errors show only then. It
    // stands left of the && so that it runs even when copying failed.
    copied = out.close() == IoStatus::Closed && copied;
    if (!copied || rename(temporary, to) != 0) {
        unlink(temporary);
        return false;
    }
    return true;
}

// A null time pointer sets both access and modification time to now. A missing file is not
// created.
bool touchFile(const char* path) {
    char resolved[ResolvedPathSize];
    return resolvePathCase(path, resolved, sizeof(resolved)) &&
           utimensat(AT_FDCWD, resolved, nullptr, 0) == 0;
}

bool replaceFile(const char* replacement, const char* target) {
    char from[ResolvedPathSize];
    char to[ResolvedPathSize];
    // Stays in place when either path cannot be resolved, so the log has a number for that case
    // too.
    int error = ENAMETOOLONG;
    if (resolvePathCase(replacement, from, sizeof(from)) &&
        resolvePathCase(target, to, sizeof(to))) {
        if (rename(from, to) == 0) {
            return true;
        }
        error = errno;
        // If the copy fails as well, error is still EXDEV and the log names the failed move.
        if (error == EXDEV && moveAcrossFileSystems(from, to)) {
            return true;
        }
    }
    Con::logErrorIn(
        Con::LogSystem::Logging, "failed file replacement: %s to %s, error code: %d - %s",
        replacement ? replacement : "", target ? target : "", error, replacementErrorName(error));
    return false;
}

bool getFileTimes(const char* path, FileTime* creationTime, FileTime* lastWriteTime) {
    char resolved[ResolvedPathSize];
    // statx is used because plain stat has no birth time; stx_mask tells whether the file system
    // supplied one.
    struct statx info;
    if (!resolvePathCase(path, resolved, sizeof(resolved)) ||
        statx(AT_FDCWD, resolved, 0, STATX_BTIME | STATX_CTIME | STATX_MTIME, &info) != 0) {
        return false;
    }
    // File systems without a birth time give the last status change instead.
    if (creationTime) {
        *creationTime = toFileTime((info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime);
    }
    if (lastWriteTime) {
        *lastWriteTime = toFileTime(info.stx_mtime);
    }
    return true;
}

S32 fileTimeOrder(FileTime a, FileTime b) {
    if (a < b) {
        return -1;
    }
    // Compared and not subtracted, because a difference of two 64-bit times need not fit the
    // result.
    return a > b ? 1 : 0;
}

bool isRegularFile(const char* path) {
    struct stat info;
    return statRegularFile(path, info);
}

// An empty file gives 0, while -1 stands for a missing path or anything but a regular file.
S32 getFileSize(const char* path) {
    struct stat info;
    if (!statRegularFile(path, info)) {
        return -1;
    }
    return static_cast<S32>(static_cast<U32>(info.st_size));
}

bool isDirectory(const char* parent, const char* name) {
    // A slash is refused, so name can only be a direct entry of parent.
    if (!parent || !name || !name[0] || stringFindChar(name, '/')) {
        return false;
    }
    char path[ResolvedPathSize];
    if (!resolvePathCase(parent, path, sizeof(path))) {
        return false;
    }
    const U32 length = stringLength(path);
    if (formatBuffer(path + length, sizeof(path) - length, "/%s", name) < 0) {
        return false;
    }
    // The entry itself is named exactly: no case resolution here.
    struct stat info;
    return stat(path, &info) == 0 && !S_ISREG(info.st_mode);
}

// Creates the folders that end in a slash: "a/b/c.txt" makes "a" and "a/b" and leaves "c.txt"
// alone, so a path meant wholly as folders needs a slash at its end. Null counts as nothing to do.
bool makeDirectoryPath(const char* path) {
    if (!path) {
        return true;
    }
    char resolved[ResolvedPathSize];
    if (!resolvePathCase(path, resolved, sizeof(resolved))) {
        Con::logError("makeDirectoryPath: path too long: %s", path);
        return false;
    }
    // Each slash in turn becomes the end of the string for one mkdir, from the outermost folder
    // inwards, since a parent must exist before its child.
    for (char* slash = stringFindChar(resolved, '/'); slash;
         slash = stringFindChar(slash + 1, '/')) {
        *slash = '\0';
        mkdir(resolved, 0777); // an existing folder is no failure
        *slash = '/';
    }
    return true;
}

// On success the empty file exists and is the caller's to remove. The folder and prefix are joined
// without a separator, so the temporary directory has to bring its own slash.
bool makeTempFileName(const char* prefix, char* buffer, U32 bufferSize) {
    char pattern[ResolvedPathSize];
    const char* safePrefix = prefix ? prefix : "";
    int handle = -1;
    if (!stringFindChar(safePrefix, '/') &&
        formatBuffer(pattern, sizeof(pattern), "%s%sXXXXXX", getTempDirectory(), safePrefix) >= 0) {
        handle = mkstemp(pattern);
    }
    if (handle >= 0) {
        close(handle);
        // The strict comparison leaves room for the terminator: a name of 20 characters needs 21
        // bytes.
        if (buffer && stringLength(pattern) < bufferSize) {
            stringCopy(buffer, pattern);
            return true;
        }
        // The name cannot be handed back, so the file just created is removed again.
        unlink(pattern);
    }
    Con::logErrorIn(Con::LogSystem::Logging, "failed to create temporary file with prefix (%s)",
                    safePrefix);
    return false;
}
