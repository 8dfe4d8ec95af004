// GFont's glyphs: insertion, shelf packing into sheets, sheet registration and the width
// operations.
#include "dgl/gFont.h"

#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

#include <algorithm>

namespace {

// Every sheet ever registered takes the next number.
U32 gSheetCounter = 0;

// Cuts instead of wrapping: 300 becomes 255, where a plain cast would give 44.
U8 clipToByte(U32 value) {
    return value > 255 ? 255 : U8(value);
}

// Keeps the sign at the ends of the range: 200 becomes 127 and -200 becomes -128, while a plain
// cast would turn them into -56 and 56.
S8 clampToSignedByte(S32 value) {
    return value > 127 ? 127 : value < -128 ? -128 : S8(value);
}

// The last sheet's height: the smallest of 64, 128 and 256 that holds what was used.
U32 lastSheetHeight(U32 usedHeight) {
    if (usedHeight < 64) {
        return 64;
    }
    return usedHeight < 128 ? 128 : 256;
}

} // namespace

GFont::GFont() {
    // The map has no initialiser of its own, so without this fill a character never inserted would
    // point at an arbitrary glyph.
    std::fill(charMap, charMap + CharacterCount, NoGlyph);
}

GFont::~GFont() = default;

// ---- Glyphs and packing --------------------------------------------------------------------

void GFont::insertBitmap(U32 character, const U8* pixels, U32 stride, U32 width, U32 height,
                         S32 xOrigin, S32 yOrigin, S32 xIncrement) {
    if (character >= CharacterCount) {
        return;
    }
    Glyph glyph;
    glyph.width = clipToByte(width);
    glyph.height = clipToByte(height);
    glyph.xOrigin = clampToSignedByte(xOrigin);
    glyph.yOrigin = clampToSignedByte(yOrigin);
    glyph.xIncrement = clampToSignedByte(xIncrement);
    std::vector<U8> copy;
    // Null pixels or a zero side give a 0 x 0 record that keeps its advance, so a space still
    // moves the pen.
    if (pixels && !glyph.isEmpty()) {
        copy.resize(U32(glyph.width) * glyph.height);
        for (U32 row = 0; row < glyph.height; ++row) {
            // The source steps by stride and the copy by the clipped width, so columns and rows
            // past 255 are dropped and the copy has no gaps.
            memoryCopy(&copy[row * glyph.width], pixels + U64(row) * stride, glyph.width);
        }
    } else {
        glyph.width = 0;
        glyph.height = 0;
    }
    // Read before the push, the size is the index the record is about to get. Inserting a
    // character again appends a second record and moves the map to it; the first stays in the list
    // and is still packed.
    charMap[character] = U16(glyphs.size());
    glyphs.push_back(glyph);
    // Pushed for empty glyphs too, because pack finds a glyph's pixels by the glyph's own index.
    mGlyphPixels.push_back(std::move(copy));
}

// Needs the pixels of every glyph in the list, and drops them at the end, so it runs once, after
// the last insertBitmap.
void GFont::pack(U32 height, U32 baselinePixels) {
    fontHeight = height;
    baseline = baselinePixels;
    // Glyph records keep their indices (the character map points at them); the packing
    // order is a sorted list of indices.
    std::vector<U32> order(glyphs.size());
    for (U32 i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // With the tallest first, the first glyph on a shelf sets its height and no later one raises
    // it. The stable sort keeps glyphs of equal height in insertion order.
    std::stable_sort(order.begin(), order.end(),
                     [this](U32 a, U32 b) { return glyphs[a].height > glyphs[b].height; });

    U32 x = 0;
    U32 y = 0;
    U32 shelfHeight = 0;
    U32 sheet = 0;
    for (U32 index : order) {
        Glyph& glyph = glyphs[index];
        // A row may fill exactly: x 246 with width 10 ends at 256 and stays, x 250 ends at 260 and
        // starts the next shelf.
        if (x + glyph.width > SheetWidth) {
            x = 0;
            y += shelfHeight;
            shelfHeight = 0;
        }
        // Tested after the shelf break, which may have moved y down. At y 240 a glyph 20 high
        // would end at 260, so it opens a new sheet.
        if (y + glyph.height > SheetMaxHeight) {
            ++sheet;
            x = 0;
            y = 0;
            shelfHeight = 0;
        }
        shelfHeight = std::max<U32>(shelfHeight, glyph.height);
        glyph.bitmapIndex = U16(sheet);
        // A glyph with pixels is at least 1 x 1 and ends by 256, so its offsets are at most 255
        // and fit a byte.
        glyph.xOffset = U8(x);
        glyph.yOffset = U8(y);
        x += glyph.width;
    }

    mPendingSheets.clear();
    sheets.clear();
    for (U32 i = 0; i <= sheet; ++i) {
        // Sheets before the last take the full height; the last is sized by the bottom of its
        // lowest shelf. A font without glyphs still gets one sheet.
        const U32 sheetHeight = i < sheet ? SheetMaxHeight : lastSheetHeight(y + shelfHeight);
        mPendingSheets.push_back(
            std::make_unique<GBitmap>(SheetWidth, sheetHeight, false, GBitmap::Alpha));
    }
    for (U32 i = 0; i < glyphs.size(); ++i) {
        const Glyph& glyph = glyphs[i];
        GBitmap& target = *mPendingSheets[glyph.bitmapIndex];
        for (U32 row = 0; row < glyph.height; ++row) {
            memoryCopy(target.pixelAddress(glyph.xOffset, glyph.yOffset + row),
                       &mGlyphPixels[i][row * glyph.width], glyph.width);
        }
    }
    mGlyphPixels.clear();
    numSheets = sheet + 1;
}

void GFont::registerSheets() {
    if (mPendingSheets.empty()) {
        return;
    }
    // Sheets are appended in pending order, which keeps a glyph's bitmapIndex valid as an index
    // into the registered textures.
    for (std::unique_ptr<GBitmap>& bitmap : mPendingSheets) {
        char name[32];
        formatBuffer(name, sizeof(name), "font_%u", gSheetCounter++);
        // The texture manager takes the bitmap.
        TextureHandle handle(TextureManager::registerBitmap(name, bitmap.release(), false));
        handle.useNearestFilter();
        sheets.push_back(handle);
    }
    // Emptying the list makes further calls return at once, so callers may call this before every
    // use.
    mPendingSheets.clear();
}

TextureHandle GFont::getSheet(U32 index) {
    registerSheets();
    return index < sheets.size() ? sheets[index] : TextureHandle();
}

// Finds a sheet's pixels on either side of registration: in the pending list before it, in the
// texture's entry after it. The result is null when neither holds the bitmap.
const GBitmap* GFont::sheetBitmap(U32 index) const {
    if (!mPendingSheets.empty()) {
        return index < mPendingSheets.size() ? mPendingSheets[index].get() : nullptr;
    }
    if (index >= sheets.size() || !sheets[index].getEntry()) {
        return nullptr;
    }
    return sheets[index].getEntry()->bitmaps[0];
}

const GFont::Glyph* GFont::glyphOf(U8 character) const {
    const U16 index = charMap[character];
    // NoGlyph needs no test of its own: as 65535 it lies past the end of any list this short of
    // 65536 glyphs.
    return index < glyphs.size() ? &glyphs[index] : nullptr;
}

// ---- Widths --------------------------------------------------------------------------------

S32 GFont::advanceOf(U8 character) const {
    if (const Glyph* glyph = glyphOf(character)) {
        return glyph->xIncrement;
    }
    // Reached only when the tab has no glyph. With a space advance of 4 the tab is 12 wide;
    // without a space glyph it is 0.
    if (character == '\t') {
        const Glyph* space = glyphOf(' ');
        return space ? S32(TabSpaces) * space->xIncrement : 0;
    }
    return 0;
}

U32 GFont::widthOfChars(const char* text, U32 count) const {
    if (!text) {
        return 0;
    }
    // Summed signed because an advance can be negative; a total below zero is returned as 0.
    S32 width = 0;
    for (U32 i = 0; i < count && text[i]; ++i) {
        width += advanceOf(U8(text[i]));
    }
    return width > 0 ? U32(width) : 0;
}

U32 GFont::widthOf(const char* text) const {
    return text ? widthOfChars(text, stringLength(text)) : 0;
}

U32 GFont::widthOfCharsTo(const char* text, U32 position) const {
    if (!text) {
        return 0;
    }
    const U32 length = stringLength(text);
    if (position > length) {
        position = length;
    }
    S32 width = S32(widthOfChars(text, position));
    if (position > 0) {
        const Glyph* last = glyphOf(U8(text[position - 1]));
        // A last glyph 9 wide with an advance of 7 adds 2, so ink that overhangs the pen is not
        // cut off.
        if (last && last->width > last->xIncrement) {
            width += last->width - last->xIncrement;
        }
    }
    return width > 0 ? U32(width) : 0;
}

// Does not stop at a terminating zero, so count must stay within the text. A result of 0 for a
// nonzero count means that not even the first character fits, and a caller that loops over lines
// must move on by itself.
U32 GFont::breakLine(const char* text, U32 count, U32 lineWidth, bool wordWrap) const {
    if (!text) {
        return 0;
    }
    S64 remaining = lineWidth;
    U32 afterLastSpace = 0;
    for (U32 i = 0; i < count; ++i) {
        const U8 character = text[i] == '\t' ? U8(' ') : U8(text[i]);
        const Glyph* glyph = glyphOf(character);
        if (!glyph) {
            continue;
        }
        if (character == ' ') {
            // Noted before the width test, so a space that itself overflows still ends the line
            // and is counted in it.
            afterLastSpace = i + 1;
        }
        // Both the ink and the advance must fit. With lineWidth 20 and glyphs 6 wide advancing 7,
        // 20, 13 and then 6 remain; 6 is less than 7, so the result is 2.
        if (remaining < glyph->width || remaining < glyph->xIncrement) {
            return wordWrap && afterLastSpace ? afterLastSpace : i;
        }
        remaining -= glyph->xIncrement;
    }
    return count;
}
