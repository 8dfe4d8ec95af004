// PNG reading and writing through libpng. libpng reports errors by a long jump back to the
// function that set it up; no object with a destructor lives in the frames it crosses.
#include "dgl/gBitmap.h"

#include "core/log.h"
#include "core/stream.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>

namespace {

// Moves PNG data between libpng and the engine's Stream and GBitmap. Reading checks the signature
// by hand, picks a bitmap format with the transforms that produce it, and decodes straight into
// the bitmap's rows. Writing goes through encodePng, which can also run without a stream and just
// count bytes; the compact save uses that to compare settings before the real write. The functions
// that call setjmp are kept apart from those that create and destroy the libpng structs, so
// cleanup runs after a jump as well.
constexpr U32 SignatureBytes = 8;

// Where encoded bytes go: the stream, or only the count when there is no stream.
struct PngOutput {
    Stream* stream = nullptr;
    U64 bytes = 0;
};

// libpng requires an error function not to return. The jump lands at the setjmp in decodePng,
// which then returns false.
void readError(png_structp png, png_const_charp message) {
    Con::logErrorIn(Con::LogSystem::Render, "error reading PNG file: %s", message);
    png_longjmp(png, 1);
}

void readWarning(png_structp, png_const_charp message) {
    Con::logWarningIn(Con::LogSystem::Render, "problem reading PNG file: %s", message);
}

void writeError(png_structp png, png_const_charp message) {
    Con::logErrorIn(Con::LogSystem::Render, "GBitmap::writePngWith: %s", message);
    png_longjmp(png, 1);
}

void writeWarning(png_structp, png_const_charp message) {
    Con::logWarningIn(Con::LogSystem::Render, "GBitmap::writePngWith: %s", message);
}

void readFromStream(png_structp png, png_bytep data, size_t length) {
    Stream* stream = static_cast<Stream*>(png_get_io_ptr(png));
    // Stream lengths are U32, so a longer request is refused instead of being cut down to its low
    // bits.
    if (length > U32_MAX || !stream->readBytes(U32(length), data)) {
        png_error(png, "the stream ends early");
    }
}

void writeToOutput(png_structp png, png_bytep data, size_t length) {
    PngOutput* output = static_cast<PngOutput*>(png_get_io_ptr(png));
    // Counted whether or not a stream is set, so a trial run and a real write take the same path
    // through libpng.
    output->bytes += length;
    if (output->stream && (length > U32_MAX || !output->stream->writeBytes(U32(length), data))) {
        png_error(png, "the stream refused the data");
    }
}

// Empty but needed: given a null flush function, libpng would install its default, which treats
// the io pointer as a C FILE.
void flushOutput(png_structp) {}

// Sets the transforms that turn the file's pixels into the format returned: grey becomes
// Alpha (a transparency chunk is ignored, there being one byte per pixel), grey with alpha
// RGBA, palette and RGB pictures RGB or, with a transparency chunk, RGBA.
GBitmap::BitmapFormat chooseFormat(png_structp png, png_infop info) {
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Samples of 16 bits are cut to 8 whatever the colour type, since the formats returned here
    // use one byte per channel.
    if (png_get_bit_depth(png, info) == 16) {
        png_set_strip_16(png);
    }
    switch (png_get_color_type(png, info)) {
    case PNG_COLOR_TYPE_GRAY:
        // Packed grey of 1, 2 or 4 bits is widened to a full byte per pixel and scaled, so a 1-bit
        // white becomes 255.
        png_set_expand_gray_1_2_4_to_8(png);
        return GBitmap::Alpha;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        // Turns grey plus alpha into red, green, blue and alpha, from two channels to the four
        // that RGBA needs.
        png_set_gray_to_rgb(png);
        return GBitmap::RGBA;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return GBitmap::RGBA;
    case PNG_COLOR_TYPE_PALETTE:
        png_set_palette_to_rgb(png);
        break;
    default:
        break;
    }
    if (transparency) {
        png_set_tRNS_to_alpha(png);
        return GBitmap::RGBA;
    }
    return GBitmap::RGB;
}

bool decodePng(png_structp png, png_infop info, Stream& stream, GBitmap& decoded) {
    // A plain array, so a jump leaves nothing behind to free. Its fixed size is the reason for the
    // height check below.
    png_bytep rows[GBitmap::MaxPngRows];
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_read_fn(png, &stream, readFromStream);
    // loadPng has already consumed the signature, so libpng must be told not to look for it in the
    // stream.
    png_set_sig_bytes(png, SignatureBytes);
    // Set before png_read_info so that an oversized header raises a libpng error as it is read.
    png_set_user_limits(png, GBitmap::MaxDecodedSide, GBitmap::MaxDecodedSide);
    png_read_info(png, info);
    const U32 width = png_get_image_width(png, info);
    const U32 height = png_get_image_height(png, info);
    if (height > GBitmap::MaxPngRows) {
        Con::logErrorIn(Con::LogSystem::Render, "Error, cannot load pngs taller than 2048 pixels!");
        return false;
    }
    const GBitmap::BitmapFormat format = chooseFormat(png, info);
    // Needed before png_read_update_info; it lets png_read_image run all passes of an interlaced
    // file into the same rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // After the update, the row size reflects the transforms. A picture 100 wide must give 300
    // bytes as RGB or 400 as RGBA; any other size would not fit the rows allocated below.
    if (png_get_rowbytes(png, info) != size_t(width) * GBitmap::bytesPerPixelOf(format)) {
        Con::logErrorIn(Con::LogSystem::Render, "GBitmap::loadPng: unexpected row layout");
        return false;
    }
    if (!decoded.allocateStorage(width, height, false, format)) {
        return false;
    }
    for (U32 y = 0; y < height; ++y) {
        rows[y] = decoded.pixelAddress(0, y);
    }
    png_read_image(png, rows);
    // Reads on to the end chunk, so a file cut off after its pixels still fails. The null info
    // means that trailing chunks are not kept.
    png_read_end(png, nullptr);
    return true;
}

bool encodeRows(png_structp png, png_infop info, const GBitmap& bitmap, PngOutput& output,
                S32 level, S32 strategy, U32 filters) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    // Everything besides RGB and RGBA is written as grey, which relies on isPngWritable having let
    // through only Alpha in addition to those two.
    const S32 colorType = bitmap.internalFormat == GBitmap::RGB    ? PNG_COLOR_TYPE_RGB
                          : bitmap.internalFormat == GBitmap::RGBA ? PNG_COLOR_TYPE_RGB_ALPHA
                                                                   : PNG_COLOR_TYPE_GRAY;
    png_set_write_fn(png, &output, writeToOutput, flushOutput);
    png_set_IHDR(png, info, bitmap.width, bitmap.height, 8, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_window_bits(png, 15);
    png_set_compression_level(png, level);
    png_set_compression_strategy(png, strategy);
    // The filters value is a bit mask; with several bits set, libpng picks a filter for each row.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, S32(filters));
    png_write_info(png, info);
    for (U32 y = 0; y < bitmap.height; ++y) {
        png_write_row(png, bitmap.pixelAddress(0, y));
    }
    png_write_end(png, info);
    return true;
}

bool encodePng(const GBitmap& bitmap, PngOutput& output, S32 level, S32 strategy, U32 filters) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, writeError, writeWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // If either struct could not be created, info is null and the encoding is left out. The
    // destroy call below accepts null pointers, so one path serves every outcome.
    const bool written = info && encodeRows(png, info, bitmap, output, level, strategy, filters);
    png_destroy_write_struct(&png, &info);
    return written;
}

// Checked once by the public methods, because encodePng and the search do not test the format, row
// count or pixels themselves.
bool isPngWritable(const GBitmap& bitmap) {
    const GBitmap::BitmapFormat format = bitmap.internalFormat;
    if ((format != GBitmap::RGB && format != GBitmap::RGBA && format != GBitmap::Alpha) ||
        bitmap.height > GBitmap::MaxPngWriteRows || !bitmap.pixels) {
        Con::logErrorIn(Con::LogSystem::Render,
                        "GBitmap::writePngWith: cannot write format %u, %u rows as PNG",
                        U32(format), bitmap.height);
        return false;
    }
    return true;
}

struct PngSettings {
    S32 level;
    S32 strategy;
    U32 filters;
};

const S32 CompactStrategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED};
const U32 CompactFilterSets[] = {PNG_FILTER_NONE, PNG_FILTER_SUB,   PNG_FILTER_UP,
                                 PNG_FILTER_AVG,  PNG_FILTER_PAETH, PNG_ALL_FILTERS};

// The smallest encoding, trying levels 0-9, then strategies, then filter sets innermost;
// the first found wins ties.
PngSettings findCompactSettings(const GBitmap& bitmap) {
    // Used if no trial succeeds, and equal to the settings of a save that is not compact.
    PngSettings best = {6, Z_DEFAULT_STRATEGY, PNG_ALL_FILTERS};
    // The largest U64, so the first trial that succeeds always becomes the best so far.
    U64 bestBytes = U64(-1);
    // Ten levels, two strategies and six filter sets make 120 full encodings of the picture, so
    // the time grows quickly with its size.
    for (S32 level = 0; level <= 9; ++level) {
        for (S32 strategy : CompactStrategies) {
            for (U32 filters : CompactFilterSets) {
                // A fresh counter without a stream for each trial: the bytes are counted and
                // thrown away.
                PngOutput counter;
                if (encodePng(bitmap, counter, level, strategy, filters) &&
                    counter.bytes < bestBytes) {
                    bestBytes = counter.bytes;
                    best = {level, strategy, filters};
                }
            }
        }
    }
    return best;
}

} // namespace

bool GBitmap::loadPng(Stream& stream) {
    U8 signature[SignatureBytes];
    if (!stream.readBytes(SignatureBytes, signature) ||
        png_sig_cmp(signature, 0, SignatureBytes) != 0) {
        Con::logErrorIn(Con::LogSystem::Render, "GBitmap::loadPng: not a PNG file");
        return false;
    }
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, readError, readWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    GBitmap decoded;
    // decodePng runs in a frame of its own, so png, info and decoded here are intact after a jump
    // and can be cleaned up as usual.
    const bool read = info && decodePng(png, info, stream, decoded);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read) {
        return false;
    }
    decoded.discardPixelsIfDedicated();
    swapContents(decoded);
    return true;
}

bool GBitmap::writePngWith(Stream& stream, S32 level, S32 strategy, U32 filters) const {
    if (!isPngWritable(*this)) {
        return false;
    }
    PngOutput output;
    output.stream = &stream;
    return encodePng(*this, output, level, strategy, filters);
}

bool GBitmap::savePng(Stream& stream, bool compact) const {
    if (!compact) {
        return writePngWith(stream, 6, Z_DEFAULT_STRATEGY, PNG_ALL_FILTERS);
    }
    // Tested before the search so that an unsuitable bitmap is refused once, instead of going
    // through the trials.
    if (!isPngWritable(*this)) {
        return false;
    }
    const PngSettings settings = findCompactSettings(*this);
    // The search keeps settings and not data, so the picture is encoded once more, this time into
    // the stream.
    return writePngWith(stream, settings.level, settings.strategy, settings.filters);
}
