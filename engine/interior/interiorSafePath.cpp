/*
 * Judges a path by its text alone: a leading slash, a colon or a ".." component fails, while
 * "a..b" and an empty path pass.
 */
#include "interior/interiorSafePath.h"

#include <cstring>

bool isSafeRelativePath(const char* path) {
    if (path[0] == '/' || path[0] == '\\' || std::strchr(path, ':')) {
        return false;
    }
    for (const char* part = path; *part;) {
        const size_t length = std::strcspn(part, "/\\");
        if (length == 2 && part[0] == '.' && part[1] == '.') {
            return false;
        }
        part += length;
        if (*part) {
            ++part;
        }
    }
    return true;
}
