// Fuzz target: a SHOUTcast stream body split into audio and metadata blocks, delivered in
// pieces whose size the first byte chooses, with the metaint from the second, and the
// title read from every block. Seed: two 8-byte audio runs around a title block, then an
// empty block, as a station sends them.
#include "audio/icyStreamReader.h"
#include "fuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const size_t step = size_t(data[0]) + 1;
    IcyStreamReader reader(data[1]);
    std::vector<U8> audio;
    std::vector<std::string> blocks;
    for (size_t at = 2; at < size; at += step) {
        const size_t piece = size - at < step ? size - at : step;
        reader.read(data + at, U32(piece), audio, blocks);
    }
    for (const std::string& block : blocks) {
        icyStreamTitle(block);
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    std::string title = "StreamTitle='Artist - Song';";
    title.resize(32, '\0');
    std::string body = std::string("\x04\x08", 2) + std::string(8, 'a') + '\x02' + title +
                       std::string(8, 'b') + std::string(1, '\0') + std::string(8, 'c');
    seeds.add("stream.icy", body);
}
