// The recursive folder listing of the resource scans, and the folder names a mod path may
// not have.
#include "platform/platformFileSystem.h"

#include "core/log.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "platform/platformMemory.h"
#include "platform/platformMutex.h"
#include "platform/platformString.h"
#include "platformLinux/linuxPath.h"

#include <dirent.h>
#include <sys/stat.h>

namespace {

// A folder on the way from the top of a listing down to the current one; a symbolic link
// back to one of them is not followed again.
struct FolderId {
    // Both numbers are needed, because an inode number is unique only within its own file system.
    U64 device;
    U64 inode;
};

// The array holds char pointers, so the arguments point to pointers. Names equal but for case,
// such as "A.cs" and "a.cs", fall back to the exact comparison, which gives them a fixed order
// whatever readdir returned.
S32 compareNames(const void* a, const void* b) {
    const char* first = *static_cast<char* const*>(a);
    const char* second = *static_cast<char* const*>(b);
    const S32 order = stringCompareNoCase(first, second);
    return order != 0 ? order : stringCompare(first, second);
}

// The visible entry names of folder, sorted; the caller frees them.
bool listFolder(const char* folder, Vector<char*>& names) {
    DIR* listing = opendir(folder);
    if (!listing) {
        return false;
    }
    while (const dirent* entry = readdir(listing)) {
        // This drops hidden entries and also "." and "..", which would lead the recursion back
        // into the same folder or up to its parent.
        if (entry->d_name[0] != '.') {
            // The name is copied because readdir may reuse its entry on the next call.
            names.pushBack(stringDuplicate(entry->d_name, __FILE__, __LINE__));
        }
    }
    closedir(listing);
    sortArray(names.data(), names.size(), sizeof(char*), compareNames);
    return true;
}

// Only the folders above the current one are compared, so a folder reached through two separate
// links is listed twice, while a loop ends.
bool isOnChain(const Vector<FolderId>& chain, const struct stat& info) {
    for (const FolderId& id : chain) {
        if (id.device == info.st_dev && id.inode == info.st_ino) {
            return true;
        }
    }
    return false;
}

// Declared ahead because visitEntry and dumpFolder call each other.
bool dumpFolder(char* path, U32 length, Vector<FolderId>& chain, Vector<FileInfo>& records);

// path holds the folder (length characters) and has room for ResolvedPathSize bytes.
void visitEntry(char* path, U32 length, const char* name, Vector<FolderId>& chain,
                Vector<FileInfo>& records) {
    const U32 nameLength = stringLength(name);
    // The sum is folder, slash and name without the terminator. An entry that is too long is
    // logged and skipped, and the listing goes on.
    if (length + 1 + nameLength > FilePathMaxLength) {
        Con::logError("dumpPath: path too long: %s/%s", path, name);
        return;
    }
    path[length] = '/';
    // The extra byte copies the terminator. With "/a/b" (4) and "c.cs" (4) the path becomes
    // "/a/b/c.cs", 9 characters long.
    memoryCopy(path + length + 1, name, nameLength + 1);
    struct stat info;
    // stat follows symbolic links, so a link counts as its target and a dangling one is left out.
    const bool found = stat(path, &info) == 0;
    if (found && S_ISDIR(info.st_mode) && !isOnChain(chain, info)) {
        chain.pushBack(FolderId{static_cast<U64>(info.st_dev), static_cast<U64>(info.st_ino)});
        // The result is ignored: a subfolder that cannot be opened adds no records but does not
        // fail the whole listing.
        dumpFolder(path, length + 1 + nameLength, chain, records);
        chain.popBack();
    } else if (found && S_ISREG(info.st_mode)) {
        // Cut back to the folder first, because a record keeps folder and name apart.
        path[length] = '\0';
        records.pushBack(FileInfo{internString(path, true), internString(name, true),
                                  static_cast<U32>(info.st_size)});
    }
    // Gives the shared buffer back as it came, so the next entry is joined to the same folder.
    path[length] = '\0';
}

bool dumpFolder(char* path, U32 length, Vector<FolderId>& chain, Vector<FileInfo>& records) {
    Vector<char*> names;
    if (!listFolder(path, names)) {
        return false;
    }
    for (char* name : names) {
        visitEntry(path, length, name, chain, records);
        // The copy made in listFolder ends here, also for entries that were skipped.
        memoryFree(name);
    }
    return true;
}

// Never destroyed, so the names stay reachable until the list is cleared.
Vector<char*>& excludedNames() {
    static Vector<char*>* names = new Vector<char*>();
    return *names;
}

Mutex& excludedMutex() {
    static Mutex* mutex = new Mutex();
    return *mutex;
}

} // namespace

bool dumpPath(const char* directory, Vector<FileInfo>& records) {
    char path[ResolvedPathSize];
    if (!resolvePathCase(directory, path, sizeof(path))) {
        Con::logError("dumpPath: bad or too long path: %s", directory ? directory : "");
        return false;
    }
    U32 length = stringLength(path);
    // Trailing slashes go, so "/data//" becomes "/data" and length falls from 7 to 5; a lone "/"
    // is kept.
    while (length > 1 && path[length - 1] == '/') {
        path[--length] = '\0';
    }
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;
    }
    Vector<FolderId> chain;
    // The top folder starts the chain, so a link back to it is caught as well.
    chain.pushBack(FolderId{static_cast<U64>(info.st_dev), static_cast<U64>(info.st_ino)});
    return dumpFolder(path, length, chain, records);
}

void addExcludedDirectory(const char* name) {
    ScopedMutexLock lock(excludedMutex());
    excludedNames().pushBack(stringDuplicate(name ? name : "", __FILE__, __LINE__));
}

void clearExcludedDirectories() {
    ScopedMutexLock lock(excludedMutex());
    // The names are freed before the list drops its pointers, all under the lock, so
    // isExcludedDirectory cannot meet a freed name.
    for (char* name : excludedNames()) {
        memoryFree(name);
    }
    excludedNames().clear();
}

bool isExcludedDirectory(const char* name) {
    if (!name) {
        return false;
    }
    ScopedMutexLock lock(excludedMutex());
    for (const char* excluded : excludedNames()) {
        if (stringCompare(excluded, name) == 0) {
            return true;
        }
    }
    return false;
}
