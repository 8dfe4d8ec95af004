// GIF reading through giflib: the first image of the file on a picture of the logical
// screen's size. Extension records before it are skipped.
#include "dgl/gBitmap.h"

#include "core/log.h"
#include "core/stream.h"

#include <gif_lib.h>

#include <vector>

namespace {

// Interlaced images send every 8th row from 0, every 8th from 4, every 4th from 2, then
// every 2nd from 1.
const U32 InterlaceStarts[] = {0, 4, 2, 1};
// Paired by index with InterlaceStarts. For 10 rows the passes fill 0 8, then 4, then 2 6, then 1
// 3 5 7 9, so each row is filled once.
const U32 InterlaceSteps[] = {8, 8, 4, 2};

// UserData is the Stream given to DGifOpen. The count returned is measured from the stream
// position, so a short read is reported as the bytes that really arrived, and giflib takes a
// shortfall as a read error.
S32 readFromStream(GifFileType* gif, GifByteType* buffer, S32 count) {
    Stream* stream = static_cast<Stream*>(gif->UserData);
    const U32 before = stream->tell();
    stream->readBytes(U32(count > 0 ? count : 0), buffer);
    return S32(stream->tell() - before);
}

void logGifError(const char* problem, S32 code) {
    const char* text = GifErrorString(code);
    Con::logErrorIn(Con::LogSystem::Render, "GBitmap::readGif: %s (%s)", problem,
                    text ? text : "unknown error");
}

// An extension is a chain of data blocks ended by a null block. The chain must be read to its end,
// or the next record type would be taken from the middle of its data.
bool skipExtension(GifFileType* gif) {
    S32 code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK) {
        return false;
    }
    while (block) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) {
            return false;
        }
    }
    return true;
}

// Reads records up to the first image's descriptor; false at the end or on an error.
bool findFirstImage(GifFileType* gif) {
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) != GIF_OK) {
            logGifError("bad record", gif->Error);
            return false;
        }
        if (record == IMAGE_DESC_RECORD_TYPE) {
            // Fills gif->Image, which decodeImage relies on for the rectangle, the interlace flag
            // and the local colour map.
            if (DGifGetImageDesc(gif) != GIF_OK) {
                logGifError("bad image descriptor", gif->Error);
                return false;
            }
            return true;
        }
        if (record == TERMINATE_RECORD_TYPE) {
            Con::logErrorIn(Con::LogSystem::Render, "GBitmap::readGif: the file holds no image");
            return false;
        }
        if (record == EXTENSION_RECORD_TYPE && !skipExtension(gif)) {
            logGifError("bad extension", gif->Error);
            return false;
        }
    }
}

// Writes one image row at screen row y from column left on; columns past the screen are
// dropped. An index past the colour map gives black; with alpha, the background index is
// fully transparent.
void storeRow(GBitmap& bitmap, const GifPixelType* indices, U32 count, U32 left, U32 y,
              const ColorMapObject& map, S32 background) {
    const bool withAlpha = bitmap.internalFormat == GBitmap::RGBA;
    // With a screen 100 wide, left 90 and a count of 20, ten pixels are stored and the other ten
    // dropped.
    for (U32 i = 0; i < count && left + i < bitmap.width; ++i) {
        const U32 index = indices[i];
        ColorI color(0, 0, 0, 255);
        // Tested before the map lookup, so the background index turns transparent even when the
        // map has a colour for it.
        if (withAlpha && S32(index) == background) {
            color = ColorI(0, 0, 0, 0);
        } else if (S32(index) < map.ColorCount) {
            const GifColorType& entry = map.Colors[index];
            color = ColorI(entry.Red, entry.Green, entry.Blue, 255);
        }
        bitmap.writePixel(left + i, y, color);
    }
}

bool decodeImage(GifFileType* gif, GBitmap& bitmap) {
    const GifImageDesc& image = gif->Image;
    // An image's own colour map takes precedence over the one shared by the file.
    const ColorMapObject* map = image.ColorMap ? image.ColorMap : gif->SColorMap;
    if (!map) {
        Con::logErrorIn(Con::LogSystem::Render, "GBitmap::readGif: the image has no colour map");
        return false;
    }
    if (image.Left < 0 || image.Top < 0 || image.Width < 1 || image.Height < 1 ||
        U32(image.Width) > GBitmap::MaxDecodedSide || U32(image.Height) > GBitmap::MaxDecodedSide) {
        Con::logErrorIn(Con::LogSystem::Render, "GBitmap::readGif: bad image rectangle");
        return false;
    }
    // Sized to the image and not the screen, because DGifGetLine delivers whole image rows, which
    // may reach past the screen's right edge.
    std::vector<GifPixelType> row(image.Width);
    const U32 passes = image.Interlace ? 4 : 1;
    for (U32 pass = 0; pass < passes; ++pass) {
        const U32 start = image.Interlace ? InterlaceStarts[pass] : 0;
        const U32 step = image.Interlace ? InterlaceSteps[pass] : 1;
        for (U32 r = start; r < U32(image.Height); r += step) {
            // Rows that fall below the screen are decoded too: the data is sequential, so leaving
            // one out would shift the rows after it.
            if (DGifGetLine(gif, row.data(), image.Width) != GIF_OK) {
                logGifError("the image data is damaged or cut short", gif->Error);
                return false;
            }
            const U32 y = U32(image.Top) + r;
            if (y < bitmap.height) {
                storeRow(bitmap, row.data(), U32(image.Width), U32(image.Left), y, *map,
                         gif->SBackGroundColor);
            }
        }
    }
    return true;
}

bool decodeGif(GifFileType* gif, GBitmap& decoded) {
    if (gif->SWidth < 1 || gif->SHeight < 1 || U32(gif->SWidth) > GBitmap::MaxDecodedSide ||
        U32(gif->SHeight) > GBitmap::MaxDecodedSide) {
        Con::logErrorIn(Con::LogSystem::Render, "GBitmap::readGif: bad screen size %d x %d",
                        gif->SWidth, gif->SHeight);
        return false;
    }
    if (!findFirstImage(gif)) {
        return false;
    }
    // A background index of 0 is treated as no transparency and gives RGB; any other index gives
    // RGBA, which is what makes storeRow clear that index.
    const GBitmap::BitmapFormat format = gif->SBackGroundColor != 0 ? GBitmap::RGBA : GBitmap::RGB;
    return decoded.allocateStorage(U32(gif->SWidth), U32(gif->SHeight), false, format) &&
           decodeImage(gif, decoded);
}

} // namespace

bool GBitmap::readGif(Stream& stream) {
    S32 error = 0;
    // The stream becomes the UserData that readFromStream casts back, so the pointer passed here
    // must be a Stream*.
    GifFileType* gif = DGifOpen(&stream, readFromStream, &error);
    if (!gif) {
        logGifError("not a GIF file", error);
        return false;
    }
    GBitmap decoded;
    const bool read = decodeGif(gif, decoded);
    // Closed on success and failure alike, before the result is looked at. The decoding helpers
    // have logged gif->Error by then, since it goes away with the handle.
    DGifCloseFile(gif, &error);
    if (!read) {
        return false;
    }
    swapContents(decoded);
    return true;
}
