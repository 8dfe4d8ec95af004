// Bitmap create functions and routines. No picture format is read yet.
#include "dgl/gBitmap.h"

#include "core/log.h"

ResourceInstance* constructBitmapJPEG(Stream& stream) {
    return nullptr;
}

ResourceInstance* constructBitmapPNG(Stream& stream) {
    return nullptr;
}

ResourceInstance* constructBitmapGIF(Stream& stream) {
    return nullptr;
}

ResourceInstance* constructBitmapDBMC(Stream& stream) {
    return nullptr;
}

ResourceInstance* constructBitmapDBM(Stream& stream) {
    return nullptr;
}

ResourceInstance* constructBitmapBMP(Stream& stream) {
    return nullptr;
}

ResourceInstance* constructBitmapBM8(Stream& stream) {
    return nullptr;
}

void installBitmapRoutines() {
    Con::logDebugIn(Con::LogSystem::Initialization, "installBitmapRoutines");
}
