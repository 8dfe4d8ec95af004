// Case-insensitive path lookup: the exact path is tried first, so paths that already match
// cost one system call; otherwise each component is looked up in its folder's listing.
#include "platformLinux/linuxPath.h"

#include "platform/platformMemory.h"
#include "platform/platformString.h"
#include "platform/platformUtil.h"

#include <climits>
#include <dirent.h>
#include <sys/stat.h>

namespace {

bool pathExists(const char* path) {
    struct stat info;
    return lstat(path, &info) == 0;
}

// Replaces name by the byte-wise smallest entry of folder equal to it ignoring case. Letter
// case folding keeps the length, so the replacement fits.
bool findNameIgnoringCase(const char* folder, char* name) {
    DIR* listing = opendir(folder);
    if (!listing) {
        return false;
    }
    char best[NAME_MAX + 1];
    bool found = false;
    while (const dirent* entry = readdir(listing)) {
        if (stringCompareNoCase(entry->d_name, name) != 0) {
            continue;
        }
        if (!found || stringCompare(entry->d_name, best) < 0) {
            stringCopy(best, entry->d_name);
            found = true;
        }
    }
    closedir(listing);
    if (found) {
        stringCopy(name, best);
    }
    return found;
}

// component points into path and is NUL-terminated; path before it names its folder.
bool matchInFolder(char* path, char* component) {
    char name[NAME_MAX + 1];
    const U32 length = stringLength(component);
    if (length > NAME_MAX) {
        return false;
    }
    memoryCopy(name, component, length + 1);
    const char first = *component;
    *component = '\0';
    const bool found = findNameIgnoringCase(*path ? path : ".", name);
    *component = first;
    if (found) {
        memoryCopy(component, name, length);
    }
    return found;
}

void resolveComponents(char* path) {
    char* component = path;
    for (;;) {
        while (*component == '/') {
            ++component;
        }
        if (!*component) {
            return;
        }
        char* end = stringFindChar(component, '/');
        if (!end) {
            end = component + stringLength(component);
        }
        const char saved = *end;
        *end = '\0';
        const bool exists = pathExists(path) || matchInFolder(path, component);
        *end = saved;
        if (!exists) {
            return;
        }
        component = end;
    }
}

} // namespace

bool resolvePathCase(const char* path, char* out, U32 size) {
    if (!out || size == 0) {
        return false;
    }
    out[0] = '\0';
    if (!path) {
        return false;
    }
    const U32 length = stringLength(path);
    if (length >= size) {
        return false;
    }
    memoryCopy(out, path, length + 1);
    forwardSlashes(out);
    if (!pathExists(out)) {
        resolveComponents(out);
    }
    return true;
}
