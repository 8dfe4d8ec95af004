// Fuzz target: a downloaded playlist read as PLS and as M3U (the first byte chooses an MP3
// content type for the M3U reader), and a stream reply's icy-* lines.
#include "game/av/playlistReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool mp3 = (data[0] & 1) != 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const U32 length = U32(size - 1);
    const char* address = "http://127.0.0.1/lists/radio.pls";
    readPLSPlaylist(text, length, address);
    readM3UPlaylist(text, length, address, mp3);
    PLSIcyData station;
    readIcyLines(text, length, station);
    return 0;
}
