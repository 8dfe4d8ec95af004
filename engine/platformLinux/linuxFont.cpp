// The font rasterizer over fontconfig and FreeType: a face is found by family name (fontconfig
// offers a substitute for any name, so only a family equal to the one asked counts), its
// glyphs for the Windows-1252 codes 32 to 255 are rendered as 8-bit coverage in 65 levels and
// handed to a new GFont.
#include "platform/platformFont.h"

#include "core/log.h"
#include "core/vector.h"
#include "dgl/gFont.h"
#include "platform/platformString.h"
#include "platform/textEncoding.h"

#include <cstring>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H


namespace {

constexpr U32 FirstCharacter = 32;
constexpr U32 LastCharacter = 255;

// Faces the Windows fonts are known by, and the installed family that stands in for each.
const struct {
    const char* face;
    const char* family;
} FaceAliases[] = {
    {"Arial", "DejaVu Sans"},
};

struct Rasterizer {
    FcConfig* config = nullptr;
    FT_Library library = nullptr;
};
Rasterizer gRasterizer;

const char* familyFor(const char* face) {
    for (const auto& alias : FaceAliases) {
        if (stringCompareNoCase(face, alias.face) == 0) {
            return alias.family;
        }
    }
    return face;
}

// The file and face index of the installed family, when there is one of that name.
bool findFaceFile(const char* family, Vector<char>& file, S32& index) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(gRasterizer.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(gRasterizer.config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) {
        return false;
    }
    bool found = false;
    FcChar8* matchedFamily = nullptr;
    for (S32 i = 0;
         !found && FcPatternGetString(match, FC_FAMILY, i, &matchedFamily) == FcResultMatch; ++i) {
        found = stringCompareNoCase(reinterpret_cast<const char*>(matchedFamily), family) == 0;
    }
    FcChar8* path = nullptr;
    int faceIndex = 0;
    found = found && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
    if (found) {
        const char* text = reinterpret_cast<const char*>(path);
        const U32 size = stringLength(text) + 1;
        file.setSize(size);
        std::memcpy(file.data(), text, size);
        FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex);
        index = faceIndex;
    }
    FcPatternDestroy(match);
    return found;
}

// FreeType's 256 coverage levels become the 65 levels v of the system rasterizer, stored as
// v x 4 below 64 and as 255 from 64 up.
U8 coverageByte(U8 coverage) {
    const U32 level = (U32(coverage) * 64 + 127) / 255;
    return level < 64 ? U8(level * 4) : U8(255);
}

S32 pixelsOf(FT_Pos value) {
    return S32((value + 32) >> 6);
}

// Renders one character into the font; true when it had an outline.
bool insertCharacter(GFont& font, FT_Face face, U32 character) {
    const U32 codePoint = character < 128 ? character : windows1252ToUnicode(U8(character));
    if (codePoint == '?' && character != '?') {
        return false; // a byte the code page leaves unused
    }
    const FT_UInt glyphIndex = FT_Get_Char_Index(face, codePoint);
    if (glyphIndex == 0 || FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT) != 0) {
        return false;
    }
    FT_GlyphSlot slot = face->glyph;
    const S32 advance = pixelsOf(slot->advance.x);
    const bool hasOutline = slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0;
    if (!hasOutline || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 ||
        slot->bitmap.width == 0 || slot->bitmap.rows == 0) {
        if (advance != 0) {
            font.insertBitmap(character, nullptr, 0, 0, 0, 0, 0, advance);
        }
        return false;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    const U32 width = bitmap.width;
    const U32 stride = (width + 3) & ~3u;
    Vector<U8> pixels;
    pixels.setSize(stride * bitmap.rows);
    for (U32 row = 0; row < bitmap.rows; ++row) {
        const U8* source = bitmap.buffer + S64(row) * bitmap.pitch;
        for (U32 column = 0; column < width; ++column) {
            pixels[U64(row) * stride + column] = coverageByte(source[column]);
        }
    }
    font.insertBitmap(character, pixels.data(), stride, width, bitmap.rows, slot->bitmap_left,
                      slot->bitmap_top, advance);
    return true;
}

// The face at a height whose ascent and descent add up to the pixels asked.
FT_Face openFace(const char* faceName, U32 height) {
    Vector<char> file;
    S32 index = 0;
    if (!findFaceFile(familyFor(faceName), file, index)) {
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(gRasterizer.library, file.data(), index, &face) != 0) {
        return nullptr;
    }
    FT_Size_RequestRec request = {};
    request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    request.height = FT_Long(height) * 64;
    if (FT_Request_Size(face, &request) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

} // namespace

void initFontRasterizer() {
    if (gRasterizer.library) {
        return;
    }
    gRasterizer.config = FcInitLoadConfigAndFonts();
    if (FT_Init_FreeType(&gRasterizer.library) != 0) {
        gRasterizer.library = nullptr;
        Con::logError("initFontRasterizer: FreeType could not be started");
    }
}

void shutdownFontRasterizer() {
    if (gRasterizer.library) {
        FT_Done_FreeType(gRasterizer.library);
    }
    if (gRasterizer.config) {
        FcConfigDestroy(gRasterizer.config);
    }
    gRasterizer = Rasterizer();
}

GFont* createFont(const char* faceName, U32 height) {
    if (!faceName || height == 0 || !gRasterizer.library || !gRasterizer.config) {
        return nullptr;
    }
    FT_Face face = openFace(faceName, height);
    if (!face) {
        return nullptr;
    }
    GFont* font = new GFont();
    U32 outlined = 0;
    for (U32 character = FirstCharacter; character <= LastCharacter; ++character) {
        outlined += insertCharacter(*font, face, character) ? 1 : 0;
    }
    const S32 ascent = pixelsOf(face->size->metrics.ascender);
    const U32 baseline = ascent < 0 ? 0 : U32(ascent) > height ? height : U32(ascent);
    font->pack(height, baseline);
    FT_Done_Face(face);
    if (outlined == 0) {
        Con::logErrorIn(Con::LogSystem::General, "Error creating font: %s %u", faceName, height);
    }
    return font;
}
