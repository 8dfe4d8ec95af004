// Picture files written by GBitmap's encoders into a memory stream large enough for any
// result they give.
#include "content/pictureBytes.h"

#include "core/memStream.h"
#include "dgl/gBitmap.h"

#include <functional>
#include <vector>

namespace PictureBytes {

namespace {

// Stored blocks at worst: the pixels, a filter byte per row and the encoder's headers. A
// result that fills the room was cut short.
std::string encoded(const GBitmap& picture, const std::function<bool(Stream&)>& encode) {
    std::vector<U8> buffer(picture.width * picture.height * 4 + picture.height * 8 + 65536);
    MemStream stream(U32(buffer.size()), buffer.data(), false, true);
    if (!encode(stream) || stream.tell() >= buffer.size()) {
        return std::string();
    }
    return std::string(buffer.begin(), buffer.begin() + stream.tell());
}

} // namespace

std::string pngOf(const GBitmap& picture) {
    return encoded(picture, [&](Stream& stream) { return picture.savePng(stream); });
}

std::string jpegOf(const GBitmap& picture) {
    return encoded(picture, [&](Stream& stream) { return picture.saveAsJpeg(stream); });
}

} // namespace PictureBytes
