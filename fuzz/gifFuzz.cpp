// Fuzz target: GIF files through GBitmap::readGif. Seeds: pictures written by giflib's
// encoder (the program writes no GIF itself): a global palette, a graphic-control extension
// with a transparent index, and a plain and an interlaced image.
#include "bitmapFuzzInput.h"
#include "fuzzSeeds.h"

#include <gif_lib.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzBitmapReader(data, size, &GBitmap::readGif);
}

namespace {

int appendBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes),
                                                     size_t(length));
    return length;
}

bool putPicture(GifFileType* gif, bool interlaced, ColorMapObject* colors) {
    constexpr int Side = 8;
    const GifByteType control[4] = {0x01, 10, 0, 3};
    if (EGifPutScreenDesc(gif, Side, Side, 8, 0, colors) != GIF_OK ||
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_OK ||
        EGifPutImageDesc(gif, 0, 0, Side, Side, interlaced, nullptr) != GIF_OK) {
        return false;
    }
    // Row order does not matter to a seed: every row holds the same pattern shifted.
    for (int y = 0; y < Side; ++y) {
        GifPixelType row[Side];
        for (int x = 0; x < Side; ++x) {
            row[x] = GifPixelType((x + y) % 4);
        }
        if (EGifPutLine(gif, row, Side) != GIF_OK) {
            return false;
        }
    }
    return true;
}

std::string encode(bool interlaced) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendBytes, &error);
    if (!gif) {
        return out;
    }
    EGifSetGifVersion(gif, true);
    const GifColorType palette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* colors = GifMakeMapObject(4, palette);
    const bool made = putPicture(gif, interlaced, colors);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(colors);
    return made ? out : std::string();
}

} // namespace

FUZZ_SEEDS(seeds) {
    seeds.add("plain.gif", encode(false));
    seeds.add("interlaced.gif", encode(true));
}
