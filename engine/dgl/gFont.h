// GFont: a rasterised font of one face and pixel size. The platform rasterizer inserts a
// glyph per character and packs them into 8-bit sheets registered as textures; the font is
// cached as a ".gft" file, and its width operations measure and break text.
#pragma once

#include "core/resManager.h"
#include "dgl/textureHandle.h"
#include "platform/types.h"

#include <memory>
#include <vector>

class GBitmap;
class Stream;

// The ".gft" file (little-endian, version 1):
//     version u32, font height u32, baseline u32, glyph count u32,
//     glyphs: u16 bitmapIndex, u8 xOffset, u8 yOffset, u8 width, u8 height,
//             s8 xOrigin, s8 yOrigin, s8 xIncrement (9 bytes each),
//     sheet count u32, that many grey PNG pictures one after the other,
//     character map: 256 x u16 glyph index (0xFFFF: none).
class GFont : public ResourceInstance {
public:
    static constexpr U32 FileVersion = 1;
    static constexpr U16 NoGlyph = 0xFFFF;
    static constexpr U32 CharacterCount = 256;
    static constexpr U32 SheetWidth = 256;
    static constexpr U32 SheetMaxHeight = 256;
    // A tab without a glyph is as wide as this many spaces.
    static constexpr U32 TabSpaces = 3;
    static constexpr U32 GlyphRecordBytes = 9;
    // Cache names and face names longer than this are cut.
    static constexpr U32 MaxNameLength = 255;

    struct Glyph {
        U16 bitmapIndex = NoGlyph; // the sheet; NoGlyph until packed
        U8 xOffset = 0;            // top-left corner in the sheet
        U8 yOffset = 0;
        U8 width = 0; // 0 x 0 for characters without an outline
        U8 height = 0;
        S8 xOrigin = 0;    // box offset from the pen
        S8 yOrigin = 0;    // baseline up to the top of the box
        S8 xIncrement = 0; // pen advance

        bool isEmpty() const { return width == 0 || height == 0; }
    };

    GFont();
    ~GFont() override;

    // Finds the font of face and size in the resource manager ("folder/face_size.gft"), or
    // rasterises it, writes its cache file and registers it; a face that cannot be rasterised
    // falls back to "Arial". The entry comes back locked (the caller releases it), or null.
    static ResourceObject* acquire(const char* face, U32 size, const char* cacheFolder);
    // The font an acquired entry holds, its sheets registered; null for another instance.
    static GFont* fromEntry(ResourceObject* entry);

    // Rasterizer side: the glyph bytes (rows stride apart) are copied; sizes beyond 255 are
    // clipped, origins and advance clamped to a signed byte.
    void insertBitmap(U32 character, const U8* pixels, U32 stride, U32 width, U32 height,
                      S32 xOrigin, S32 yOrigin, S32 xIncrement);
    // Stores the metrics and packs every glyph into sheets, tallest first, on shelves. The
    // sheets become textures when registerSheets runs.
    void pack(U32 height, U32 baselinePixels);

    // The cache file. read touches no GL (it may run on the resource loader thread): its
    // sheets are registered as textures by registerSheets on the main thread.
    bool read(Stream& stream);
    bool write(Stream& stream) const;
    // Registers the sheets read or packed and not yet registered, as "font_%d" textures with
    // nearest filtering; fromEntry, getSheet and the text drawing call it. Main thread only.
    void registerSheets();

    TextureHandle getSheet(U32 index);
    // The glyph of a character, or null.
    const Glyph* glyphOf(U8 character) const;

    // Widths in pixels. A character counts only with a glyph; a tab without one counts as
    // three spaces.
    U32 widthOfChars(const char* text, U32 count) const;
    U32 widthOf(const char* text) const;
    // The width before position, plus the ink of the last glyph beyond its advance.
    U32 widthOfCharsTo(const char* text, U32 position) const;
    // How many of the first count characters fit in lineWidth; with wordWrap the line ends
    // after the last space that fit, when there is one.
    U32 breakLine(const char* text, U32 count, U32 lineWidth, bool wordWrap) const;

    U32 numSheets = 0;
    std::vector<TextureHandle> sheets;
    U32 fontHeight = 0;
    U32 baseline = 0;
    std::vector<Glyph> glyphs;
    U16 charMap[CharacterCount];

private:
    // The advance of a character for the width operations (tab rule included).
    S32 advanceOf(U8 character) const;
    bool readGlyphs(Stream& stream, U32 count);
    bool readSheets(Stream& stream, U32 count);
    bool readCharMap(Stream& stream);
    bool isConsistent() const;
    const GBitmap* sheetBitmap(U32 index) const;
    static ResourceObject* findOrBuild(const char* face, U32 size, const char* cacheFolder);
    static ResourceObject* rasterizeAndCache(const char* face, U32 size, const char* path);

    // A glyph's pixels, kept from insertBitmap until pack copies them into a sheet.
    std::vector<std::vector<U8>> mGlyphPixels;
    // Sheets made or read and not yet registered as textures.
    std::vector<std::unique_ptr<GBitmap>> mPendingSheets;
};

// The ".gft" create function: the font read from the stream, or null when the file is not a
// whole, consistent font cache.
ResourceInstance* constructFont(Stream& stream);
