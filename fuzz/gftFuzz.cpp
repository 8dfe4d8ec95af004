// Fuzz target: font cache files through the ".gft" create function; a font it accepts is
// measured and has every character looked up, as the width operations and the text drawing
// index it. Seeds: fonts packed from block glyphs and written by GFont::write.
#include "core/memStream.h"
#include "dgl/gBitmap.h"
#include "dgl/gFont.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "memoryWriter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Every glyph lies in its sheet, as the reader promises.
void checkFont(GFont& font) {
    char text[GFont::CharacterCount];
    for (U32 c = 0; c < GFont::CharacterCount; ++c) {
        text[c] = char(c == 0 ? 1 : c);
        const GFont::Glyph* glyph = font.glyphOf(U8(c));
        if (glyph && (glyph->bitmapIndex >= font.numSheets ||
                      U32(glyph->xOffset) + glyph->width > GFont::SheetWidth)) {
            __builtin_trap();
        }
    }
    font.widthOfChars(text, sizeof(text));
    font.breakLine(text, sizeof(text), 300, true);
}

std::unique_ptr<GFont> seedFont(U32 glyphs, U32 side) {
    auto font = std::make_unique<GFont>();
    font->insertBitmap(' ', nullptr, 0, 0, 0, 0, 0, 3);
    const std::vector<U8> pixels(side * side, 180);
    for (U32 i = 0; i < glyphs; ++i) {
        font->insertBitmap(33 + i, pixels.data(), side, side, side - i % 3, -1, S32(side),
                           S32(side) + 1);
    }
    font->pack(side + 2, side);
    return font;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    if (size > U32_MAX) {
        return 0;
    }
    std::vector<U8> bytes(data, data + size);
    MemStream stream(U32(bytes.size()), bytes.data(), true, false);
    std::unique_ptr<ResourceInstance> instance(constructFont(stream));
    if (GFont* font = dynamic_cast<GFont*>(instance.get())) {
        checkFont(*font);
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    const struct {
        const char* name;
        U32 glyphs;
        U32 side;
    } fonts[] = {
        {"small.gft", 10, 6},
        {"two-sheets.gft", 160, 20},
    };
    for (const auto& font : fonts) {
        std::unique_ptr<GFont> made = seedFont(font.glyphs, font.side);
        seeds.add(font.name, writtenToMemory([&](Stream& s) { return made->write(s); }));
    }
}
