// GPalette construction and its file form.
#include "dgl/gPalette.h"

#include "core/log.h"
#include "core/stream.h"

// Fills a 256-colour table with a start colour and moves it to and from a stream. Both directions
// pass the colours through a local byte array, so the file layout rests on the index arithmetic
// and not on how ColorI lies in memory.
GPalette::GPalette() {
    for (ColorI& color : colors) {
        color = ColorI(0, 0, 0, 1);
    }
}

bool GPalette::read(Stream& stream) {
    U32 version = 0;
    U32 kind = 0;
    U8 bytes[ColorCount * 4];
    if (!stream.read(&version) || !stream.read(&kind) || !stream.readBytes(sizeof(bytes), bytes)) {
        Con::logError("GPalette::read: the palette is cut short");
        return false;
    }
    paletteType = kind;
    for (U32 i = 0; i < ColorCount; ++i) {
        // Entry 2 comes from bytes 8 to 11; write uses the same order.
        colors[i] = ColorI(bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]);
    }
    return true;
}

bool GPalette::write(Stream& stream) const {
    U8 bytes[ColorCount * 4];
    for (U32 i = 0; i < ColorCount; ++i) {
        bytes[4 * i] = colors[i].red;
        bytes[4 * i + 1] = colors[i].green;
        bytes[4 * i + 2] = colors[i].blue;
        bytes[4 * i + 3] = colors[i].alpha;
    }
    // Stops at the first write that fails.
    return stream.write(FileVersion) && stream.write(paletteType) &&
           stream.writeBytes(sizeof(bytes), bytes);
}
