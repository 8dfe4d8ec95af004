// Making textures from bitmaps: what each kind does, edge fill and scaling, the GL formats,
// the uploads of 2-D textures and cube maps, and re-uploads into a living texture.
#include "dgl/textureManager.h"

#include "core/log.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"
#include "platform/platformWindow.h"

#include <algorithm>

namespace {

// Turns bitmaps into GL textures, with a table of traits per kind deciding on resizing, mip
// levels, filters and what becomes of the pixels. uploadBitmap and registerBitmap find or create
// an entry; fillEntry then records sizes, prepares the picture and calls createGLTexture, which
// chooses formats and uploads. Cube maps take a parallel path through fillCubeEntry, and reupload
// puts new pixels into an entry that already exists. GL calls here act on the bound texture, so
// binding comes before palette, images and filters. reupload leaves its picture to the caller,
// while the other paths follow the retention rules.
enum class Reduction { None, General, Sky, Interior };
// Free deletes the bitmap after the upload. Keep leaves it in the entry, where a rebuild can
// upload it again. Forget clears the entry's pointer without deleting, so the bitmap lives on with
// whoever passed it.
enum class Retention { Free, Keep, Forget };
enum class ByteTransform { None, Halve, InvertAndHalve };

// What each kind does with its picture.
struct KindTraits {
    bool scaled;   // else edge-filled
    bool mips;     // mip chain built by uploadBitmap
    bool oneLevel; // one level uploaded, linear minification
    // Selects which of the manager's reduction settings drops the largest levels at upload.
    Reduction reduction;
    Retention retention;
    ByteTransform bytes;
    bool trilinear;   // always GL_LINEAR_MIPMAP_LINEAR
    bool reducedCopy; // re-uploads keep a 1/16 copy
};

// Rows are indexed by the kind's number, so a new kind needs its row at exactly that position. The
// assertion below checks the number of rows, not their order.
constexpr KindTraits KindTable[] = {
    /* 0 bitmap */ {false, false, true, Reduction::None, Retention::Free, ByteTransform::None,
                    false, false},
    /* 1 retained */
    {false, false, true, Reduction::None, Retention::Keep, ByteTransform::None, false, false},
    /* 2 cube map */
    {false, true, false, Reduction::General, Retention::Free, ByteTransform::None, false, false},
    /* 3 deferred */
    {false, false, true, Reduction::None, Retention::Keep, ByteTransform::None, false, false},
    /* 4 adopted */
    {false, true, false, Reduction::General, Retention::Free, ByteTransform::None, false, false},
    /* 5 mesh */
    {true, true, false, Reduction::General, Retention::Free, ByteTransform::None, false, true},
    /* 6 transient */
    {true, false, false, Reduction::None, Retention::Forget, ByteTransform::None, false, false},
    /* 7 sky */
    {true, true, false, Reduction::Sky, Retention::Free, ByteTransform::None, false, false},
    /* 8 interior */
    {true, true, false, Reduction::Interior, Retention::Free, ByteTransform::None, false, true},
    /* 9 bump */
    {true, true, false, Reduction::None, Retention::Free, ByteTransform::Halve, true, false},
    /* 10 inverted bump */
    {true, true, false, Reduction::None, Retention::Free, ByteTransform::InvertAndHalve, true,
     false},
    /* 11 detail */
    {true, true, false, Reduction::None, Retention::Free, ByteTransform::None, false, false},
    /* 12 bordered mips */
    {true, true, false, Reduction::General, Retention::Free, ByteTransform::None, false, false},
};
static_assert(sizeof(KindTable) / sizeof(KindTable[0]) == TextureKindCount,
              "one row per texture kind");

const KindTraits& traitsOf(TextureKind kind) {
    // A kind beyond the table gets the plain bitmap's row instead of a read past the end.
    return KindTable[kind < TextureKindCount ? kind : KindBitmap];
}

// The first level of the reduced copy of kinds 5 and 8: 1/16 of the size per side.
constexpr U32 ReducedCopyFirstLevel = 4;
// glGetError can go on reporting an error when no context is current, so the loop that drains it
// needs a limit.
constexpr U32 MaxGLErrorsRead = 32;

bool isPowerOfTwo(U32 n) {
    // 8 & 7 is 0, so 8 passes; 6 & 5 is 4, so 6 fails. Zero would pass as well, which is why
    // callers send sides through sideOf first.
    return (n & (n - 1)) == 0;
}

U32 sideOf(U32 side) {
    // An empty side counts as 1, which keeps GL sizes legal and stops "height - 1" in edgeFilled
    // from wrapping.
    return side ? side : 1;
}

// The first two fields describe the bytes in memory, the third what GL shall store. Compressed
// pictures leave the first two at 0, since their upload call takes neither.
struct GLFormats {
    GLenum pixelFormat;
    GLenum pixelType;
    GLenum internalFormat;
};

GLFormats chooseFormats(const GBitmap& picture) {
    // Compression is requested only for pictures with a mip chain, so single-level images keep
    // their exact pixels.
    const bool compress = picture.numMipLevels > 1 && TextureManager::compressionUsable() &&
                          TextureManager::smPreferences.allowCompression;
    // A format the switch does not list is uploaded as plain RGB bytes.
    GLFormats formats = {GL_RGB, GL_UNSIGNED_BYTE, GL_RGB};
    switch (picture.internalFormat) {
    case GBitmap::Palettized:
        formats = {GL_COLOR_INDEX, GL_UNSIGNED_BYTE, GL_COLOR_INDEX8_EXT};
        break;
    case GBitmap::Intensity:
        // Intensity is an internal format only; its one byte arrives as luminance.
        formats = {GL_LUMINANCE, GL_UNSIGNED_BYTE, GL_INTENSITY};
        break;
    case GBitmap::RGB:
        formats = {GL_RGB, GL_UNSIGNED_BYTE, compress ? GL_COMPRESSED_RGB_ARB : GL_RGB};
        break;
    case GBitmap::RGBA:
        formats = {GL_RGBA, GL_UNSIGNED_BYTE, compress ? GL_COMPRESSED_RGBA_ARB : GL_RGBA};
        break;
    case GBitmap::Alpha:
        formats = {GL_ALPHA, GL_UNSIGNED_BYTE, GL_ALPHA};
        break;
    case GBitmap::RGB565:
    case GBitmap::RGB5551:
        formats = {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, GL_RGB5_A1};
        break;
    case GBitmap::Luminance:
        formats = {GL_LUMINANCE, GL_UNSIGNED_BYTE, GL_LUMINANCE};
        break;
    case GBitmap::CompressedRGB:
    case GBitmap::CompressedRGBA:
        formats = {0, 0, picture.glInternalFormat};
        break;
    }
    // Only the plain RGB and RGBA requests are replaced by sized formats; compressed, palette and
    // one-channel formats pass through. With 16-bit textures forced, GL_RGBA becomes GL_RGBA4,
    // otherwise GL_RGBA8.
    const bool force16 = TextureManager::smPreferences.force16BitTexture;
    if (formats.internalFormat == GL_RGB) {
        formats.internalFormat = force16 ? GL_RGB5 : GL_RGB8;
    } else if (formats.internalFormat == GL_RGBA) {
        formats.internalFormat = force16 ? GL_RGBA4 : GL_RGBA8;
    }
    return formats;
}

// A power-of-two picture whose extra columns repeat each row's last pixel and whose extra
// rows repeat the last row.
GBitmap* edgeFilled(const GBitmap& source) {
    const U32 width = sideOf(source.width);
    const U32 height = sideOf(source.height);
    // A 100 x 60 picture becomes 128 x 64: columns 100 to 127 repeat pixel 99, and rows 60 to 63
    // repeat row 59. Filtering at the picture's edge then meets its own colours, not unset memory.
    GBitmap* filled =
        new GBitmap(nextPowerOfTwo(width), nextPowerOfTwo(height), false, source.internalFormat);
    const U32 bytes = source.bytesPerPixel;
    for (U32 y = 0; y < height; ++y) {
        U8* row = filled->pixelAddress(0, y);
        memoryCopy(row, source.pixelAddress(0, y), width * bytes);
        for (U32 x = width; x < filled->width; ++x) {
            memoryCopy(row + x * bytes, row + (width - 1) * bytes, bytes);
        }
    }
    const U32 rowBytes = filled->width * bytes;
    // Runs after the columns are filled, so the copied last row already has its extra pixels and
    // the corner is covered too.
    for (U32 y = height; y < filled->height; ++y) {
        memoryCopy(filled->pixelAddress(0, y), filled->pixelAddress(0, height - 1), rowBytes);
    }
    // The copied pixels are still indexes and mean nothing without their colours.
    if (source.palette) {
        filled->palette = std::make_unique<GPalette>(*source.palette);
    }
    return filled;
}

// A palette picture as RGB (RGBA for a palette with alpha) for a GL that takes no paletted
// textures, which would otherwise draw it as a texture of no image. Level 0 only; null when
// the picture has no palette or no pixels.
GBitmap* paletteExpanded(const GBitmap& source) {
    // Null is also the answer when GL can take the palette itself; prepareForKind then goes on
    // with the original picture.
    if (source.internalFormat != GBitmap::Palettized || !source.palette || !source.pixels ||
        TextureManager::palettedTexturesUsable()) {
        return nullptr;
    }
    const bool alpha = source.palette->paletteType != 0;
    GBitmap* expanded =
        new GBitmap(source.width, source.height, false, alpha ? GBitmap::RGBA : GBitmap::RGB);
    const U32 bytes = expanded->bytesPerPixel;
    const U8* index = source.pixels;
    U8* out = expanded->pixels;
    // One index byte per pixel is read straight through, with no padding between rows.
    for (U32 i = 0; i < source.width * source.height; ++i, out += bytes) {
        const ColorI& color = source.palette->colors[index[i]];
        out[0] = color.red;
        out[1] = color.green;
        out[2] = color.blue;
        if (alpha) {
            out[3] = color.alpha;
        }
    }
    return expanded;
}

U32 scaledSide(U32 side) {
    // 100 becomes 128, while 600 is cut to the limit of 512.
    return side < TextureManager::ScaledSideLimit ? nextPowerOfTwo(side)
                                                  : TextureManager::ScaledSideLimit;
}

// Level 0 resampled to power-of-two sides of at most 512; the picture itself when GLU cannot
// run or fails.
GBitmap* scaled(GBitmap* source) {
    if (!TextureManager::canCallGL()) {
        // Getting the same pointer back tells callers that there is no copy to delete.
        return source;
    }
    const U32 width = sideOf(source->width);
    const U32 height = sideOf(source->height);
    // Only the pixel format and type matter for scaling; the internal format is ignored here.
    const GLFormats formats = chooseFormats(*source);
    GBitmap* result =
        new GBitmap(scaledSide(width), scaledSide(height), false, source->internalFormat);
    const GLint error =
        gluScaleImage(formats.pixelFormat, width, height, formats.pixelType, source->pixels,
                      result->width, result->height, formats.pixelType, result->pixels);
    if (error != 0) {
        Con::logError("TextureManager::prepareForKind: scaling %u x %u failed: 0x%x", width, height,
                      U32(error));
        // The half-made result is dropped, and the upload carries on with the unscaled picture.
        delete result;
        return source;
    }
    if (source->palette) {
        result->palette = std::make_unique<GPalette>(*source->palette);
    }
    return result;
}

// Gives the number of top levels to leave out for this kind.
U32 reductionFor(TextureKind kind, U32 levels) {
    S32 reduction = 0;
    switch (traitsOf(kind).reduction) {
    case Reduction::None:
        return 0;
    case Reduction::General:
        reduction = TextureManager::smMipReduction;
        break;
    case Reduction::Sky:
        reduction = TextureManager::smSkyMipReduction;
        break;
    case Reduction::Interior:
        reduction = TextureManager::smInteriorMipReduction;
        break;
    }
    // At least one level always remains: a setting of 5 on a picture with 3 levels gives 2, and a
    // negative setting gives 0. Testing for one level or fewer first keeps the upper bound from
    // falling below the lower one.
    return levels <= 1 ? 0 : U32(std::clamp<S32>(reduction, 0, S32(levels) - 1));
}

void loadPalette(GLenum target, const GBitmap& picture) {
    if (picture.internalFormat != GBitmap::Palettized || !picture.palette ||
        !TextureManager::palettedTexturesUsable()) {
        return;
    }
    // The colours in memory have four channels either way; paletteType decides whether GL keeps
    // the alpha. The palette belongs to the bound texture, so this has to follow the bind.
    glColorTableEXT(target, picture.palette->paletteType ? GL_RGBA : GL_RGB, GPalette::ColorCount,
                    GL_RGBA, GL_UNSIGNED_BYTE, picture.palette->colors);
}

U32 levelBytes(const GBitmap& picture, U32 level) {
    // A level ends where the next begins, and the last one ends with the pixel data.
    const U32 end =
        level + 1 < picture.numMipLevels ? picture.mipLevelOffset[level + 1] : picture.byteSize;
    const U32 start = picture.mipLevelOffset[level];
    // Offsets that do not ascend give 0 instead of a huge wrapped size, so the comparison in
    // uploadCompressed fails.
    return end > start ? end - start : 0;
}

U32 compressedBytes(const GBitmap& picture, U32 level) {
    // Compressed data comes in blocks of 4 x 4 pixels, 8 bytes each for DXT1 and 16 otherwise. A
    // 64 x 32 DXT1 picture has 16 x 8 blocks at level 0, or 1024 bytes; at level 6 its height has
    // shifted to 0, and one block of 8 bytes remains.
    const U32 blockBytes = picture.glInternalFormat == GL_COMPRESSED_RGB_S3TC_DXT1_EXT ||
                                   picture.glInternalFormat == GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
                               ? 8
                               : 16;
    const U32 width = picture.width >> level;
    const U32 height = picture.height >> level;
    return (width ? (width + 3) / 4 : 1) * (height ? (height + 3) / 4 : 1) * blockBytes;
}

// Every level of a compressed picture from level 0, each exactly the size GL will read.
bool uploadCompressed(GLenum target, const GBitmap& picture, U32 levels, U32 glName) {
    if (!TextureManager::compressionUsable()) {
        Con::logError("TextureManager::createGLTexture: the driver takes no compressed textures");
        return false;
    }
    // All levels are checked before the first upload. GL reads the computed number of bytes, so a
    // shorter level would be read past its end, and a late refusal would leave the texture half
    // filled.
    for (U32 m = 0; m < levels; ++m) {
        if (compressedBytes(picture, m) != levelBytes(picture, m)) {
            Con::logError("TextureManager::createGLTexture: compressed level %u holds %u bytes, "
                          "not %u",
                          m, levelBytes(picture, m), compressedBytes(picture, m));
            return false;
        }
    }
    for (U32 m = 0; m < levels; ++m) {
        glCompressedTexImage2DARB(target, m, picture.glInternalFormat, picture.mipWidth(m),
                                  picture.mipHeight(m), 0, compressedBytes(picture, m),
                                  picture.pixels + picture.mipLevelOffset[m]);
        GLenum error = glGetError();
        // Errors are logged and drained but do not make the upload fail. The first ones read may
        // stem from earlier GL calls, since GL holds them until asked.
        for (U32 read = 0; error != GL_NO_ERROR && read < MaxGLErrorsRead; ++read) {
            Con::logError("(upload)glCompressedTexImage2D got error: 0x%05x fmt: 0x%05x mip: %d "
                          "glName: %d",
                          error, picture.glInternalFormat, S32(m), S32(glName));
            error = glGetError();
        }
    }
    return true;
}

// Levels first..end-1 as GL levels 0.., whole images or into the existing ones.
void putLevels(GLenum target, const GBitmap& picture, const GLFormats& formats, U32 first, U32 end,
               bool wholeImages) {
    for (U32 i = first; i < end; ++i) {
        // For a whole image, null pixels make GL reserve the storage without filling it.
        const U8* level = picture.pixels ? picture.pixels + picture.mipLevelOffset[i] : nullptr;
        if (wholeImages) {
            // Subtracting first makes the largest uploaded level GL's level 0: with first 2 and
            // end 9, picture levels 2 to 8 become GL levels 0 to 6.
            glTexImage2D(target, i - first, GLint(formats.internalFormat), picture.mipWidth(i),
                         picture.mipHeight(i), 0, formats.pixelFormat, formats.pixelType, level);
        } else {
            // GL needs an existing image to write into, so callers ask for whole images when the
            // texture name is new.
            glTexSubImage2D(target, i - first, 0, 0, picture.mipWidth(i), picture.mipHeight(i),
                            formats.pixelFormat, formats.pixelType, level);
        }
    }
}

void setFilters(const TextureEntry& entry, const GBitmap& picture, TextureKind kind) {
    // The entry's nearest filter overrides the kind and the preferences, mipmaps included.
    if (entry.nearestFilter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // A mipmap filter on a texture without its full chain makes it incomplete, and GL then
        // draws as if it had no image; one-level kinds therefore get plain linear filtering.
        if (picture.numMipLevels > 1 && !traitsOf(kind).oneLevel) {
            const bool trilinear =
                TextureManager::smPreferences.textureTrilinear || traitsOf(kind).trilinear;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                            trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
            if (gGLCapabilities.anisotropySupported) {
                const F32 factor = TextureManager::smPreferences.textureAnisotropy;
                // A factor of 0 gives 1, which is ordinary filtering; a maximum of 8 with a factor
                // of 0.5 gives 5.
                glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                                gGLCapabilities.maxAnisotropy * factor + 1.0f);
            }
        } else {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        }
    }
    TextureManager::applyWrap(GL_TEXTURE_2D, entry.clamp);
}

} // namespace

// ---- Preparation ---------------------------------------------------------------------------

GBitmap* TextureManager::prepareForKind(GBitmap* picture, TextureKind kind) {
    // Palettes are expanded before resizing, so that scaling and edge fill work on real colours.
    // The result is either the picture passed in or a new bitmap the caller must delete, and
    // callers tell the two apart by comparing pointers.
    std::unique_ptr<GBitmap> expanded(paletteExpanded(*picture));
    GBitmap* source = expanded ? expanded.get() : picture;
    GBitmap* prepared = sizedForKind(source, kind);
    // The expanded copy is released to the caller only when it is itself the result; if resizing
    // made another copy, the unique_ptr frees the intermediate one.
    return prepared == expanded.get() ? expanded.release() : prepared;
}

// Pictures whose sides are already powers of two are returned untouched, so the limit in
// scaledSide applies just to those that need resizing: for a scaled kind 1024 x 1024 stays, while
// 1024 x 600 becomes 512 x 512. Compressed blocks cannot be resized pixel by pixel and pass
// through as well.
GBitmap* TextureManager::sizedForKind(GBitmap* picture, TextureKind kind) {
    if (!picture->pixels || picture->isCompressed() ||
        (isPowerOfTwo(sideOf(picture->width)) && isPowerOfTwo(sideOf(picture->height)))) {
        return picture;
    }
    if (!traitsOf(kind).scaled) {
        return edgeFilled(*picture);
    }
    // With resizing switched off, a picture of a scaled kind keeps its odd size.
    return smPreferences.resizedBitmapLoadingIsEnabled ? scaled(picture) : picture;
}

// Works in place, so it must run once per loaded picture; a second pass would halve the bytes
// again. uploadBitmap and rebuildEntry call it before fillEntry, which does not call it itself. A
// byte of 200 becomes 100 when halved, and 55 and then 27 when inverted first.
void TextureManager::applyByteTransform(GBitmap* bitmap, TextureKind kind) {
    const ByteTransform transform = traitsOf(kind).bytes;
    if (transform == ByteTransform::None || !bitmap->pixels || bitmap->isCompressed()) {
        return;
    }
    // Covers level 0 alone, alpha bytes included. Mip levels built later are derived from the
    // changed bytes.
    const U32 count = bitmap->width * bitmap->height * bitmap->bytesPerPixel;
    for (U32 i = 0; i < count; ++i) {
        U8 byte = bitmap->pixels[i];
        if (transform == ByteTransform::InvertAndHalve) {
            byte = U8(~byte);
        }
        bitmap->pixels[i] = U8(byte >> 1);
    }
}

void TextureManager::applyWrap(U32 target, bool clamp) {
    // Plain GL_CLAMP can blend the border colour into the edge, so clamping to the edge pixels is
    // preferred where it exists.
    const GLint wrap =
        clamp ? (gGLCapabilities.edgeClampSupported ? GL_CLAMP_TO_EDGE : GL_CLAMP) : GL_REPEAT;
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
}

// ---- Entries from bitmaps ------------------------------------------------------------------

TextureEntry* TextureManager::findOrCreate(const char* name, TextureKind kind, bool clamp,
                                           const GBitmap* keep) {
    // An empty name makes the texture anonymous: it is never looked up and always gets a new
    // entry.
    const StringTableEntry interned = name && name[0] ? internString(name, false) : nullptr;
    if (interned) {
        if (TextureEntry* found = find(interned, kind, clamp)) {
            // The new bitmap may be the very one the entry already holds, so it is named as the
            // one to spare. The old GL names have to go now because createGLTexture overwrites
            // glName.
            freeBitmaps(found, keep);
            deleteGLNames(found);
            return found;
        }
    }
    return newEntry(interned, kind);
}

// Hands the bitmap over: kinds that free their picture delete it before this returns, so a caller
// must not use it afterwards. If null is returned, the bitmap has not been touched.
TextureEntry* TextureManager::uploadBitmap(const char* name, GBitmap* bitmap, TextureKind kind,
                                           bool clamp) {
    if (!bitmap || kind >= TextureKindCount) {
        return nullptr;
    }
    applyByteTransform(bitmap, kind);
    TextureEntry* entry = findOrCreate(name, kind, clamp, bitmap);
    fillEntry(entry, bitmap, kind, clamp, false);
    return entry;
}

// An adopted bitmap is uploaded as it comes, without byte transform, new mip levels or reduction.
// It stays in the entry, from where rebuildEntry can upload it again.
TextureEntry* TextureManager::registerBitmap(const char* name, GBitmap* bitmap, bool clamp) {
    if (!bitmap) {
        return nullptr;
    }
    TextureEntry* entry = findOrCreate(name, KindAdopted, clamp, bitmap);
    fillEntry(entry, bitmap, KindAdopted, clamp, true);
    return entry;
}

void TextureManager::fillEntry(TextureEntry* entry, GBitmap* bitmap, TextureKind kind, bool clamp,
                               bool adopted) {
    const KindTraits& traits = traitsOf(kind);
    entry->kind = kind;
    entry->bitmaps[0] = bitmap;
    // Refilling ends placeholder status, so loadPlaceholder and rebuildEntry set this field after
    // the call.
    entry->placeholderFile = nullptr;
    entry->bitmapWidth = sideOf(bitmap->width);
    entry->bitmapHeight = sideOf(bitmap->height);
    entry->textureWidth = nextPowerOfTwo(entry->bitmapWidth);
    entry->textureHeight = nextPowerOfTwo(entry->bitmapHeight);
    entry->clamp = clamp;
    entry->held = !adopted && kind == KindMesh;

    // Preparation comes before the mip chain because the levels must derive from the final size.
    // createGLTexture prepares again, but a picture whose sides are powers of two by then comes
    // back unchanged.
    GBitmap* prepared = prepareForKind(bitmap, kind);
    const bool preparedCopy = prepared != bitmap;
    // Palette indexes cannot be averaged like colours, so such pictures get no chain here.
    if (!adopted && traits.mips && prepared->internalFormat != GBitmap::Palettized) {
        prepared->buildMipChain(kind == KindBorderedMips);
    }
    // The entry's own bitmap decides: a resized copy leaves it with one level.
    const U32 reduction = adopted ? 0 : reductionFor(kind, bitmap->numMipLevels);
    // A width of 256 with a reduction of 2 is recorded as 64; the lower bound keeps a narrow side
    // from shifting down to 0.
    entry->uploadWidth =
        adopted ? entry->textureWidth : std::max(1u, entry->bitmapWidth >> reduction);
    entry->uploadHeight =
        adopted ? entry->textureHeight : std::max(1u, entry->bitmapHeight >> reduction);
    // A deferred entry gets its sizes and keeps its bitmap, but no GL texture is made for it here.
    if (kind != KindBitmapDeferred) {
        createGLTexture(prepared, clamp, reduction, kind, entry);
    }

    const Retention retention = adopted ? Retention::Keep : traits.retention;
    // The pointer is cleared before the deletion below, so the entry is not left pointing at freed
    // memory.
    if (retention != Retention::Keep) {
        entry->bitmaps[0] = nullptr;
    }
    if (retention == Retention::Free) {
        delete bitmap;
    }
    // Without a copy, prepared is the bitmap itself, which the retention rule has already dealt
    // with; deleting it here would free it twice or destroy a kept one.
    if (preparedCopy) {
        delete prepared;
    }
}

// ---- GL upload -----------------------------------------------------------------------------

bool TextureManager::createGLTexture(GBitmap* picture, bool clamp, U32 firstLevel, TextureKind kind,
                                     TextureEntry* entry) {
    // Running without a display counts as success, though the entry has no GL name.
    if (!isDisplayEnabled()) {
        return true;
    }
    if (!canCallGL()) {
        return false;
    }
    // Overwrites glName, so an older name must have been deleted before; findOrCreate and zombify
    // do that.
    glGenTextures(1, &entry->glName);
    glBindTexture(GL_TEXTURE_2D, entry->glName);
    GBitmap* prepared = prepareForKind(picture, kind);
    const GLFormats formats = chooseFormats(*prepared);
    // This is the end of the range, not a count: a one-level kind starting at 0 ends at 1, while
    // nine levels starting at 2 upload levels 2 to 8.
    U32 levels = traitsOf(kind).oneLevel ? firstLevel + 1 : prepared->numMipLevels;
    levels = std::min(levels, prepared->numMipLevels);
    // Keeps at least one level in the range when the prepared picture has fewer than the reduction
    // assumed, and avoids wrapping when it has none.
    firstLevel = std::min(firstLevel, levels ? levels - 1 : 0);
    loadPalette(GL_TEXTURE_2D, *prepared);
    bool uploaded = true;
    if (prepared->isCompressed()) {
        uploaded = uploadCompressed(GL_TEXTURE_2D, *prepared, levels, entry->glName);
    } else {
        putLevels(GL_TEXTURE_2D, *prepared, formats, firstLevel, levels, true);
    }
    if (uploaded) {
        setFilters(*entry, *prepared, kind);
        // Runs while prepared still exists, and is given the number of levels GL received, not the
        // number in the picture.
        writeCompressedCache(levels - firstLevel, prepared, entry);
    } else {
        // A refused upload leaves no empty texture behind; the zero name makes this method return
        // false.
        glDeleteTextures(1, &entry->glName);
        entry->glName = 0;
    }
    if (prepared != picture) {
        delete prepared;
    }
    return entry->glName != 0;
}

// ---- Cube maps -----------------------------------------------------------------------------

TextureEntry* TextureManager::createCubeMap(const char* name,
                                            GBitmap* faces[TextureEntry::MaxBitmaps],
                                            TextureKind kind, bool clamp) {
    TextureEntry* entry = find(name, kind, clamp);
    if (entry) {
        for (GBitmap*& kept : entry->bitmaps) {
            // A face that is also in the new set must survive, since it is about to be uploaded
            // again.
            if (kept && std::find(faces, faces + TextureEntry::MaxBitmaps, kept) ==
                            faces + TextureEntry::MaxBitmaps) {
                delete kept;
            }
            kept = nullptr;
        }
        deleteGLNames(entry);
    } else {
        entry = newEntry(name && name[0] ? internString(name, false) : nullptr, kind);
    }
    fillCubeEntry(entry, faces, kind, clamp);
    return entry;
}

// Sizes come from the first face alone; GL needs all six to be square and equally large for a
// complete cube map.
void TextureManager::fillCubeEntry(TextureEntry* entry, GBitmap* faces[TextureEntry::MaxBitmaps],
                                   TextureKind kind, bool clamp) {
    for (U32 face = 0; face < TextureEntry::MaxBitmaps; ++face) {
        entry->bitmaps[face] = faces[face];
    }
    entry->kind = kind;
    entry->placeholderFile = nullptr;
    entry->bitmapWidth = entry->uploadWidth = sideOf(faces[0]->width);
    entry->bitmapHeight = entry->uploadHeight = sideOf(faces[0]->height);
    entry->textureWidth = nextPowerOfTwo(entry->bitmapWidth);
    entry->textureHeight = nextPowerOfTwo(entry->bitmapHeight);
    entry->clamp = clamp;
    entry->held = kind == KindMesh;
    createCubeGLTexture(entry);
    // The faces are freed even when GL could not be called, which is why rebuildCubeMap reads them
    // from their files again.
    freeBitmaps(entry, nullptr);
}

// The faces go to GL_TEXTURE_CUBE_MAP_POSITIVE_X + f with all their levels; cube maps are
// never mipmap-filtered.
void TextureManager::createCubeGLTexture(TextureEntry* entry) {
    if (!canCallGL()) {
        return;
    }
    glGenTextures(1, &entry->glName);
    glBindTexture(GL_TEXTURE_CUBE_MAP, entry->glName);
    for (U32 face = 0; face < TextureEntry::MaxBitmaps; ++face) {
        const GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
        // Faces are prepared as cube maps whatever the entry's kind, so odd sizes are edge-filled,
        // not scaled.
        GBitmap* prepared = prepareForKind(entry->bitmaps[face], KindCubeMap);
        loadPalette(target, *prepared);
        if (prepared->isCompressed()) {
            uploadCompressed(target, *prepared, prepared->numMipLevels, entry->glName);
        } else {
            putLevels(target, *prepared, chooseFormats(*prepared), 0, prepared->numMipLevels, true);
        }
        if (prepared != entry->bitmaps[face]) {
            delete prepared;
        }
    }
    const GLint filter = entry->nearestFilter ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, filter);
    applyWrap(GL_TEXTURE_CUBE_MAP, entry->clamp);
}

// ---- Re-upload -----------------------------------------------------------------------------

bool TextureManager::reupload(TextureEntry* entry, GBitmap* picture) {
    if (!canCallGL() || picture->isCompressed()) {
        return false;
    }
    const KindTraits& traits = traitsOf(entry->kind);
    // A texture made here has no images yet for sub-image uploads to go into.
    const bool fresh = entry->glName == 0;
    // Needed when the entry has no texture at the moment, for example after zombify set its names
    // to 0.
    if (fresh) {
        glGenTextures(1, &entry->glName);
    }
    glBindTexture(GL_TEXTURE_2D, entry->glName);
    GBitmap* prepared = prepareForKind(picture, entry->kind);
    const GLFormats formats = chooseFormats(*prepared);
    const U32 levels = traits.oneLevel ? 1 : prepared->numMipLevels;
    const bool wholeImages = smPreferences.disableSubImage;
    loadPalette(GL_TEXTURE_2D, *prepared);
    // Existing images are overwritten in place unless the preference forbids sub-image uploads or
    // the texture is new.
    putLevels(GL_TEXTURE_2D, *prepared, formats, 0, levels, wholeImages || fresh);
    // With nine levels, a 256 x 256 picture gives a second texture that starts at its 16 x 16
    // level and holds levels 4 to 8 as GL levels 0 to 4.
    if (traits.reducedCopy && prepared->numMipLevels > ReducedCopyFirstLevel) {
        const bool freshReduced = entry->glNameReduced == 0;
        if (freshReduced) {
            glGenTextures(1, &entry->glNameReduced);
        }
        glBindTexture(GL_TEXTURE_2D, entry->glNameReduced);
        // Palettes are stored per texture, so the reduced one needs its own.
        loadPalette(GL_TEXTURE_2D, *prepared);
        putLevels(GL_TEXTURE_2D, *prepared, formats, ReducedCopyFirstLevel, levels,
                  wholeImages || freshReduced);
    } else if (entry->glNameReduced) {
        // The new picture has too few levels for a reduced copy, and the old copy would go on
        // showing the previous image.
        glDeleteTextures(1, &entry->glNameReduced);
        entry->glNameReduced = 0;
    }
    if (prepared != picture) {
        delete prepared;
    }
    return true;
}
