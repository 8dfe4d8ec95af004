// The script function "png2jpg": splits a PNG file into a colour JPEG and, for pictures with
// alpha, an alpha JPEG beside it (the texture manager merges the two when it loads them).
#include "dgl/gBitmap.h"

#include "console/consoleFunctions.h"
#include "core/fileStream.h"
#include "core/log.h"
#include "platform/platformFileSystem.h"
#include "platform/platformString.h"

#include <string>

namespace {

constexpr S32 AlphaJpegQuality = 60;

// The name with its first ".png" and everything after it replaced by the ending, or with
// the ending appended when there is none.
std::string convertedName(const char* name, const char* ending) {
    const char* png = stringFindSubstring(name, ".png");
    std::string converted = png ? std::string(name, png - name) : std::string(name);
    return converted + ending;
}

// Writes PNG when the name says so, else JPEG; what names the picture in the messages.
void writePicture(const GBitmap& bitmap, const std::string& name, const char* what) {
    FileStream output;
    if (!output.open(name.c_str(), File::Write)) {
        Con::logError("Error: unable to open file: %s for writing\n", name.c_str());
        return;
    }
    const bool asPng = stringFindSubstring(name.c_str(), ".png") != nullptr;
    const bool written = asPng ? bitmap.savePng(output) : bitmap.saveAsJpeg(output);
    if (!output.close() || !written) {
        Con::logError("Error: couldn't write %s as a %s\n", what, asPng ? "png" : "jpg");
        deleteFile(name.c_str());
    }
}

// Splits an RGBA picture into its colour and its alpha channel.
void splitAlpha(const GBitmap& picture, GBitmap& colour, GBitmap& alpha) {
    colour.allocateStorage(picture.width, picture.height, false, GBitmap::RGB);
    alpha.allocateStorage(picture.width, picture.height, false, GBitmap::Alpha);
    const U32 pixelCount = picture.width * picture.height;
    for (U32 i = 0; i < pixelCount; ++i) {
        const U8* rgba = picture.pixels + 4 * i;
        colour.pixels[3 * i] = rgba[0];
        colour.pixels[3 * i + 1] = rgba[1];
        colour.pixels[3 * i + 2] = rgba[2];
        alpha.pixels[i] = rgba[3];
    }
}

} // namespace

ConsoleFunction(png2jpg, S32, 2, 3, "(string pngFile, [int quality])") {
    GBitmap::jpegQuality = argc > 2 ? stringToInt(argv[2]) : GBitmap::DefaultJpegQuality;
    Con::logInfo("Converting file: %s", argv[1]);
    FileStream input;
    if (!input.open(argv[1], File::Read)) {
        Con::logError("Error: unable to open file: %s for reading\n", argv[1]);
        return 0;
    }
    GBitmap picture;
    // A dedicated server keeps no pixels of what it loads.
    if (!picture.loadPng(input) || !picture.pixels) {
        Con::logError("Error: unable to read %s as a .PNG\n", argv[1]);
        return 0;
    }
    if (picture.internalFormat != GBitmap::RGB && picture.internalFormat != GBitmap::RGBA) {
        Con::logError("Error: %s is not a 24 or 32-bit .PNG\n", argv[1]);
        return 0;
    }
    const bool withAlpha = picture.internalFormat == GBitmap::RGBA;
    GBitmap colour;
    GBitmap alpha;
    if (withAlpha) {
        splitAlpha(picture, colour, alpha);
    }
    Con::logInfo("texture: width=%i, height=%i\n", S32(picture.width), S32(picture.height));
    writePicture(withAlpha ? colour : picture, convertedName(argv[1], ".jpg"), "RGB");
    if (withAlpha) {
        GBitmap::jpegQuality = AlphaJpegQuality;
        writePicture(alpha, convertedName(argv[1], ".alpha.jpg"), "alpha");
    }
    return 0;
}
