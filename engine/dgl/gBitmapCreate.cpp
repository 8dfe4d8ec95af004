// The resource create functions of the picture extensions: each reads a new bitmap with
// its format's reader, and gives null when the reader fails.
#include "dgl/gBitmap.h"

namespace {

typedef bool (GBitmap::*BitmapReader)(Stream& stream);

ResourceInstance* constructWith(Stream& stream, BitmapReader reader) {
    GBitmap* bitmap = new GBitmap;
    if (!(bitmap->*reader)(stream)) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

} // namespace

ResourceInstance* constructBitmapJPEG(Stream& stream) {
    return constructWith(stream, &GBitmap::readJpeg);
}

ResourceInstance* constructBitmapPNG(Stream& stream) {
    return constructWith(stream, &GBitmap::loadPng);
}

ResourceInstance* constructBitmapGIF(Stream& stream) {
    return constructWith(stream, &GBitmap::readGif);
}

ResourceInstance* constructBitmapDBMC(Stream& stream) {
    return constructWith(stream, &GBitmap::readDbmc);
}

ResourceInstance* constructBitmapDBM(Stream& stream) {
    return constructWith(stream, &GBitmap::readDbm);
}

ResourceInstance* constructBitmapBMP(Stream& stream) {
    return constructWith(stream, &GBitmap::readBmp);
}

ResourceInstance* constructBitmapBM8(Stream& stream) {
    return constructWith(stream, &GBitmap::readBm8);
}
