// Picture fixtures through the libraries, and memory stream helpers.
#include "bitmapFixtures.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// Builds PNG, JPEG and GIF files in memory with the picture libraries, and writes the engine's own
// formats byte by byte. The libraries hand their output to callbacks or a buffer that end up in a
// Bytes vector. libpng and libjpeg report errors by jumping, so their encoding sits in helpers
// that return false after a jump, while the public functions own the library objects and release
// them on both paths. A refused fixture fails the calling test through EXPECT and still returns
// whatever bytes were made.
void appendPngBytes(png_structp png, png_bytep data, size_t length) {
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// libpng needs a flush callback beside a custom writer: given null it falls back to its stdio
// flush, which would treat the vector as a FILE.
void flushNothing(png_structp) {}

U32 samplesPerPixel(S32 colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    // Grey and palette pictures both store one sample per pixel.
    default:
        return 1;
    }
}

// No object with a destructor lives here: libpng errors jump back to the setjmp.
bool encodeFixture(png_structp png, png_infop info, const PngFixture& fixture, Bytes* out) {
    // Returns 0 on the direct call and non-zero when libpng jumps back after an error. The caller
    // then still destroys the write structures.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, out, appendPngBytes, flushNothing);
    png_set_IHDR(png, info, fixture.width, fixture.height, fixture.bitDepth, fixture.colorType,
                 fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!fixture.palette.empty()) {
        png_set_PLTE(png, info, fixture.palette.data(), S32(fixture.palette.size()));
    }
    if (!fixture.paletteAlpha.empty()) {
        png_set_tRNS(png, info, fixture.paletteAlpha.data(), S32(fixture.paletteAlpha.size()),
                     nullptr);
    }
    // For grey and RGB pictures tRNS holds one colour that counts as transparent, so the key is
    // passed and the alpha list stays empty.
    if (fixture.greyOrColourKey) {
        png_set_tRNS(png, info, nullptr, 0, &fixture.key);
    }
    // Writes the header chunks from what info holds, so size, palette and transparency have to be
    // set before this.
    png_write_info(png, info);
    // Packed rows round up to whole bytes: 5 grey pixels at 2 bits are 10 bits, and (10 + 7) / 8
    // gives 2 bytes.
    const size_t rowBytes =
        (size_t(fixture.width) * samplesPerPixel(fixture.colorType) * fixture.bitDepth + 7) / 8;
    // Adam7 takes seven passes. Every pass is given all full-width rows, and libpng picks out the
    // pixels that belong to it.
    const S32 passes = fixture.interlaced ? png_set_interlace_handling(png) : 1;
    for (S32 pass = 0; pass < passes; ++pass) {
        for (U32 y = 0; y < fixture.height; ++y) {
            png_write_row(png, fixture.samples.data() + y * rowBytes);
        }
    }
    png_write_end(png, info);
    return true;
}

// base must stay the first member: libjpeg knows only its address, and the error handler casts
// that back to the whole struct to find the jump buffer.
struct JpegFailure {
    jpeg_error_mgr base;
    jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default handler would end the test
// process.
void jumpOnJpegError(j_common_ptr info) {
    longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}

bool encodeJpegFixture(jpeg_compress_struct& info, JpegFailure& failure, U32 width, U32 height,
                       S32 components, S32 colorSpace, const U8* samples, unsigned char** buffer,
                       unsigned long* size) {
    // Set before the first libjpeg call, because creating the compressor can already raise an
    // error. info and failure belong to the caller, so they outlive the jump.
    if (setjmp(failure.jump)) {
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = J_COLOR_SPACE(colorSpace);
    // Chooses defaults from the input colour space, so that field has to be filled in first; the
    // quality then replaces part of those defaults.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < height) {
        JSAMPROW row = const_cast<U8*>(samples) + info.next_scanline * width * components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

S32 appendGifBytes(GifFileType* gif, const GifByteType* data, S32 length) {
    Bytes* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    // giflib takes a count smaller than the length it passed as a write error.
    return length;
}

// Null tells giflib that there is no map. Otherwise the number of colours must be a power of two,
// or giflib returns null as well.
ColorMapObject* makeMap(const std::vector<GifColorType>& colors) {
    return colors.empty() ? nullptr : GifMakeMapObject(S32(colors.size()), colors.data());
}

bool putGif(GifFileType* gif, const GifFixture& fixture, ColorMapObject* global,
            ColorMapObject* local) {
    // Selects GIF89a, the version that has graphic-control extensions. The signature goes out with
    // the screen descriptor, so this comes first.
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, S32(fixture.screenWidth), S32(fixture.screenHeight), 8,
                          fixture.background, global) != GIF_OK) {
        return false;
    }
    if (fixture.graphicControl) {
        const GifByteType control[4] = {0x01, 10, 0, 3}; // transparent index 3, 0.1 s delay
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_OK) {
            return false;
        }
    }
    if (EGifPutImageDesc(gif, S32(fixture.left), S32(fixture.top), S32(fixture.width),
                         S32(fixture.height), fixture.interlaced, local) != GIF_OK) {
        return false;
    }
    std::vector<U32> order;
    if (fixture.interlaced) {
        // GIF stores interlaced rows in four passes: for a height of 8 the order is 0, 4, 2, 6, 1,
        // 3, 5, 7. The fixture keeps its indices in picture order, and only the order of writing
        // changes.
        const U32 starts[] = {0, 4, 2, 1};
        const U32 steps[] = {8, 8, 4, 2};
        for (U32 pass = 0; pass < 4; ++pass) {
            for (U32 y = starts[pass]; y < fixture.height; y += steps[pass]) {
                order.push_back(y);
            }
        }
    } else {
        for (U32 y = 0; y < fixture.height; ++y) {
            order.push_back(y);
        }
    }
    for (U32 y : order) {
        // Copied because EGifPutLine takes a writable row, while the fixture is const.
        Bytes row(fixture.indices.begin() + y * fixture.width,
                  fixture.indices.begin() + (y + 1) * fixture.width);
        if (EGifPutLine(gif, row.data(), S32(fixture.width)) != GIF_OK) {
            return false;
        }
    }
    return true;
}

} // namespace

Bytes makePng(const PngFixture& fixture) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const bool made = encodeFixture(png, info, fixture, &out);
    png_destroy_write_struct(&png, &info);
    EXPECT_TRUE(made) << "libpng refused the fixture";
    return out;
}

Bytes makeJpeg(U32 width, U32 height, S32 components, S32 colorSpace, const Bytes& samples) {
    // Zeroed so that destroying it is harmless even if creation failed before any memory was set
    // up.
    jpeg_compress_struct info = {};
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.base);
    // Has to follow jpeg_std_error, which fills in every handler and would overwrite this one.
    failure.base.error_exit = jumpOnJpegError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool made = encodeJpegFixture(info, failure, width, height, components, colorSpace,
                                        samples.data(), &buffer, &size);
    jpeg_destroy_compress(&info);
    EXPECT_TRUE(made) << "libjpeg refused the fixture";
    Bytes out(buffer, buffer + (made ? size : 0));
    // jpeg_mem_dest allocates the buffer with malloc and leaves it to the caller, so it is
    // released with free after the copy.
    free(buffer);
    return out;
}

Bytes makeGif(const GifFixture& fixture) {
    Bytes out;
    S32 error = 0;
    GifFileType* gif = EGifOpen(&out, appendGifBytes, &error);
    ColorMapObject* global = makeMap(fixture.globalMap);
    ColorMapObject* local = makeMap(fixture.localMap);
    const bool made = gif && putGif(gif, fixture, global, local);
    // Read before the file is closed, since closing frees gif. When opening failed there is no
    // gif, and the code is in `error`.
    EXPECT_TRUE(made) << "giflib refused the fixture: " << GifErrorString(gif ? gif->Error : error);
    if (gif) {
        // Closing writes the trailer byte, so the file is complete only after this.
        EGifCloseFile(gif, &error);
    }
    // giflib keeps its own copies of the maps, so these are still ours to free; null is accepted
    // for an absent one.
    GifFreeMapObject(global);
    GifFreeMapObject(local);
    return out;
}

Bytes writeToMemory(const std::function<bool(Stream&)>& writer) {
    // Left uninitialised: only the pages written are touched.
    const U32 capacity = 4u << 20;
    std::unique_ptr<U8[]> buffer(new U8[capacity]);
    MemStream stream(capacity, buffer.get(), false, true);
    EXPECT_TRUE(writer(stream));
    return Bytes(buffer.get(), buffer.get() + stream.tell());
}

bool readFromMemory(const Bytes& bytes, const std::function<bool(Stream&)>& reader) {
    Bytes copy(bytes);
    MemStream stream(U32(copy.size()), copy.data(), true, false);
    return reader(stream);
}

// Different factors for x, y and channel make swapped rows, columns or channels visible: channel 1
// at (1, 2) is 7 + 26 + 29 = 62. Only level 0 is filled.
std::unique_ptr<GBitmap> patterned(U32 width, U32 height, GBitmap::BitmapFormat format) {
    auto bitmap = std::make_unique<GBitmap>(width, height, false, format);
    for (U32 y = 0; y < height; ++y) {
        for (U32 x = 0; x < width; ++x) {
            U8* pixel = bitmap->pixelAddress(x, y);
            for (U32 c = 0; c < bitmap->bytesPerPixel; ++c) {
                pixel[c] = U8(x * 7 + y * 13 + c * 29);
            }
        }
    }
    return bitmap;
}

Bytes levelZero(const GBitmap& bitmap) {
    const U8* start = bitmap.pixels;
    // Relies on level 0 lying at the start of the pixels with no padding between rows.
    return Bytes(start, start + size_t(bitmap.width) * bitmap.height * bitmap.bytesPerPixel);
}

Bytes paletteFile(U32 version, U32 kind, U8 firstRed) {
    Bytes bytes;
    putU32(bytes, version);
    putU32(bytes, kind);
    for (U32 i = 0; i < GPalette::ColorCount; ++i) {
        const U8 entry[] = {U8(i == 0 ? firstRed : i), U8(i + 1), U8(i + 2), U8(i + 3)};
        bytes.insert(bytes.end(), entry, entry + 4);
    }
    return bytes;
}

Bytes makeBm8(U32 width, U32 height, bool withMips) {
    // Used only for its layout: GBitmap works out the byte size, level count and offsets, so the
    // header agrees with the engine's own arithmetic.
    GBitmap layout(width, height, withMips, GBitmap::Palettized);
    Bytes bytes;
    putU32(bytes, layout.byteSize);
    putU32(bytes, width);
    putU32(bytes, height);
    putU32(bytes, 1);
    putU32(bytes, layout.numMipLevels);
    for (U32 i = 0; i < layout.numMipLevels; ++i) {
        putU32(bytes, layout.mipLevelOffset[i]);
    }
    const Bytes palette = paletteFile(1, 5, 200);
    bytes.insert(bytes.end(), palette.begin(), palette.end());
    for (U32 i = 0; i < layout.byteSize; ++i) {
        bytes.push_back(U8(i * 3));
    }
    return bytes;
}

// total is passed apart from sizes so that a test can make them disagree; the level count comes
// from the length of sizes.
Bytes makeDbmc(U32 version, U32 width, U32 height, U32 format, const std::vector<U32>& sizes,
               U32 total) {
    Bytes bytes;
    putU32(bytes, version);
    putU32(bytes, U32(sizes.size()));
    putU32(bytes, width);
    putU32(bytes, height);
    putU32(bytes, format);
    putU32(bytes, 0x83F1);
    for (U32 size : sizes) {
        putU32(bytes, size);
    }
    putU32(bytes, total);
    for (U32 i = 0; i < total; ++i) {
        bytes.push_back(U8(i));
    }
    return bytes;
}
