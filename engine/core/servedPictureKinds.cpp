// The served picture kinds: finding a picture under the other kinds of its group.
#include "core/servedPictureKinds.h"

#include "core/resManager.h"
#include "platform/platformString.h"

#include <algorithm>
#include <string>

// Checks whether a picture exists under another extension of its group. The extension is cut off,
// and each other kind of a group containing it is appended to the base and looked up, until one is
// found.
bool pictureFoundAsAnotherKind(ResManager& resources, const char* path) {
    const char* dot = stringFindLastChar(path, '.');
    // The last dot must belong to the file name: "a.b/pic" has no extension.
    if (!dot || stringFindChar(dot, '/')) {
        return false;
    }
    const std::string base(path, size_t(dot - path));
    for (const char* const* group : {NormalServedPictureKinds, PalettedServedPictureKinds}) {
        const char* const* end = group + ServedPictureKindCount;
        const bool inGroup = std::any_of(group, end, [&](const char* kind) {
            return stringCompareNoCase(dot, kind) == 0;
        });
        if (!inGroup) {
            continue;
        }
        for (const char* const* kind = group; kind != end; ++kind) {
            // The path's own kind is skipped whatever its case.
            if (stringCompareNoCase(dot, *kind) != 0 &&
                resources.findWithCacheFallback((base + *kind).c_str())) {
                return true;
            }
        }
    }
    return false;
}
