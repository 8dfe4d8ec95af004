// Disk spelling of paths through the case-insensitive path lookup.
#include "platform/platformDiskPath.h"

#include "platformLinux/linuxPath.h"

bool getDiskPathSpelling(const char* path, char* out, U32 size) {
    return resolvePathCase(path, out, size);
}
