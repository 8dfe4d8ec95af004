// GPalette: the 256-colour table of a palettized bitmap and its file form (version word,
// kind word, 256 x red, green, blue, alpha).
#pragma once

#include "math/mColor.h"
#include "platform/types.h"

class Stream;

class GPalette {
public:
    static constexpr U32 ColorCount = 256;
    static constexpr U32 FileVersion = 1;
    // Version, kind and the colours.
    static constexpr U32 FileBytes = 4 + 4 + ColorCount * 4;

    // Every entry (0, 0, 0, 1): black with alpha 1.
    GPalette();
    virtual ~GPalette() = default;

    // The version word is read and not tested. On a short read the palette is unchanged.
    bool read(Stream& stream);
    bool write(Stream& stream) const;

    U32 paletteType = 0; // carried through files unchanged
    ColorI colors[ColorCount];
};
