// Fuzz target: a downloaded playlist read as PLS and as M3U (the first byte chooses an MP3
// content type for the M3U reader), and a stream reply's icy-* lines. Seeds: a PLS list,
// an M3U list and a station's reply head of the forms radio sites serve.
#include "fuzzSeeds.h"
#include "game/av/playlistReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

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

FUZZ_SEEDS(seeds) {
    seeds.add("list.pls", std::string("\x01[playlist]\r\nNumberOfEntries=2\r\n"
                                      "File1=http://127.0.0.1:8000/stream\r\nTitle1=(#1) One\r\n"
                                      "Length1=-1\r\nFile2=relative/two.mp3\r\nVersion=2\r\n"));
    seeds.add("list.m3u", std::string(1, '\0') +
                              std::string("#EXTM3U\n#EXTINF:-1,Station\nhttp://127.0.0.1/a\n"
                                          "#EXTINF:120,Song\nsongs/b.mp3\nhttps://127.0.0.1/c\n"));
    seeds.add("reply.icy", std::string("\x01ICY 200 OK\r\nicy-name:Test Radio\r\n"
                                       "icy-genre:Pop\r\nicy-br:128\r\nicy-metaint:8192\r\n"
                                       "content-type:audio/mpeg\r\n\r\n"));
}
