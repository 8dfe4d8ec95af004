// The PNG bytes of a picture, written by GBitmap::savePng into a memory stream large enough
// for any compression result.
#include "content/pngFiles.h"

#include "core/memStream.h"
#include "dgl/gBitmap.h"

#include <vector>

namespace PngFiles {

std::string pngOf(const GBitmap& picture) {
    // Stored blocks at worst: the pixels, a filter byte per row and the block and chunk heads.
    std::vector<U8> buffer(picture.width * picture.height * 4 + picture.height * 8 + 4096);
    MemStream stream(U32(buffer.size()), buffer.data(), false, true);
    if (!picture.savePng(stream)) {
        return std::string();
    }
    return std::string(buffer.begin(), buffer.begin() + stream.tell());
}

} // namespace PngFiles
