// Screenshots: the frame buffer at the window's size, written as PNG or JPEG, in colour or
// as one grey channel; the "screenShot" script function.
#include "game/gameFunctions.h"

#include "console/consoleFunctions.h"
#include "core/fileStream.h"
#include "core/log.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "platform/glEntryTable.h"
#include "platform/platformString.h"
#include "platform/platformVideo.h"

#include <cstring>

namespace {

// The frame buffer's pixels, rows turned from bottom-up into top-down.
GBitmap* readFrameBuffer(U32 width, U32 height, bool front) {
    // The caller owns the returned picture and must delete it; the bottom-up copy lives only for
    // this call.
    GBitmap* picture = new GBitmap(width, height, false, GBitmap::RGB);
    GBitmap flipped(width, height, false, GBitmap::RGB);
    // Packs rows without padding: 5 RGB pixels take 15 bytes, which GL's default alignment of 4
    // would stretch to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(front ? GL_FRONT : GL_BACK);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGB, GL_UNSIGNED_BYTE,
                 flipped.pixelAddress(0, 0));
    for (U32 y = 0; y < height; ++y) {
        // With a height of 600, row 0 is copied from row 599.
        std::memcpy(picture->pixelAddress(0, y), flipped.pixelAddress(0, height - 1 - y),
                    width * 3);
    }
    return picture;
}

// One grey channel from a greyed RGB picture.
GBitmap* greyChannel(GBitmap& picture) {
    // The conversion works on the caller's picture, so its colours are lost; afterwards the first
    // byte of each pixel serves as its grey.
    picture.convertFormat(GBitmap::GreyRequest);
    GBitmap* grey = new GBitmap(picture.width, picture.height, false, GBitmap::Alpha);
    for (U32 y = 0; y < picture.height; ++y) {
        for (U32 x = 0; x < picture.width; ++x) {
            *grey->pixelAddress(x, y) = *picture.pixelAddress(x, y);
        }
    }
    return grey;
}

} // namespace

bool writeScreenshot(const char* file, const char* format, bool grey, bool front) {
    FileStream stream;
    const Resolution size = Video::getResolution();
    // The order matters: the path is checked before the open, so a path that is not writable is
    // never opened for writing. A zero width ends in the same message.
    if (size.width == 0 || !ResManager::isWritablePath(file) || !stream.open(file, File::Write)) {
        Con::logError("Failed to open file '%s'.", file);
        return false;
    }
    GBitmap* picture = readFrameBuffer(size.width, size.height, front);
    if (grey) {
        GBitmap* converted = greyChannel(*picture);
        // greyChannel returns a separate bitmap, so the RGB one is freed here and a single delete
        // remains at the end.
        delete picture;
        picture = converted;
    }
    // The comparison is case-sensitive, so "jpeg" writes a PNG.
    const bool written =
        std::strcmp(format, "JPEG") == 0 ? picture->saveAsJpeg(stream) : picture->savePng(stream);
    delete picture;
    return written;
}

ConsoleFunction(screenShot, void, 3, 4, "(file, format [, \"GRAYSCALE\"])") {
    // The script gets no result, and the back buffer is read because front keeps its default.
    writeScreenshot(argv[1], argv[2], argc > 3 && std::strcmp(argv[3], "GRAYSCALE") == 0);
}
