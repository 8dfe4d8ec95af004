// Fuzz target: a word-list file searched by EncodedDict. Lookups and censoring of a few
// words must end, and censoring keeps the word's length and changes letters only into the
// replacement symbols. Seeds: small letter trees, one whose lists point back at themselves,
// and one cut inside a list.
#include "console/encodedDict.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const Words[] = {"bad", "Badder", "xbadx", "aaaaaaaaaaaaaaaa", "rotate", "a"};

void checkCensored(const std::string& before, const std::string& after) {
    if (before.size() != after.size()) {
        __builtin_trap();
    }
    for (size_t i = 0; i < before.size(); ++i) {
        if (after[i] != before[i] && !std::strchr("!@#$%^&*", after[i])) {
            __builtin_trap();
        }
    }
}

// One record, big-endian: letter ('a' + value), last in list, word ends, following list.
std::string record(char letter, bool last, bool ends, uint32_t following) {
    const uint32_t value =
        uint32_t(letter - 'a') | (last ? 0x40u : 0u) | (ends ? 0x80u : 0u) | (following << 8);
    return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    FuzzSandbox::clearFiles();
    FuzzSandbox::writeFile("words.bin", data, size);
    EncodedDict dict;
    if (!dict.open("words.bin")) {
        return 0;
    }
    for (const char* word : Words) {
        dict.isWord(word);
        std::string censored = word;
        dict.censor(censored.data());
        checkCensored(word, censored);
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    // "bad", "badder", "at": a, b at 0-1; t after a at 2; a after b at 3; d at 4; d e r.
    seeds.add("tree.bin", record('a', false, false, 2) + record('b', true, false, 3) +
                              record('t', true, true, 0) + record('a', true, false, 4) +
                              record('d', true, true, 5) + record('d', true, false, 6) +
                              record('e', true, false, 7) + record('r', true, true, 0));
    seeds.add("loop.bin", record('a', false, true, 0) + record('b', true, true, 1));
    seeds.add("cut.bin", record('b', false, false, 1) + record('a', false, false, 9));
}
