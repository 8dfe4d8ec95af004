// Fuzz target: what the messaging service sends a member, as the kit's session reads it:
// bytes arriving in pieces whose size the first byte chooses, cut into lines, each line's
// fields unescaped and its numbers read; a decoded record must encode back to itself. Seed:
// a sign-on's answer with a buddy list, presence and a message with escapes.
#include "fuzzSeeds.h"
#include "game/net/imServiceLines.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const size_t step = size_t(data[0]) + 1;
    std::string buffer;
    for (size_t at = 1; at < size; at += step) {
        const size_t piece = size - at < step ? size - at : step;
        buffer.append(reinterpret_cast<const char*>(data + at), piece);
        std::vector<std::string> lines;
        if (!ImServiceLines::takeLines(buffer, lines)) {
            return 0;
        }
        for (const std::string& line : lines) {
            std::vector<std::string> fields;
            if (!ImServiceLines::decode(line, fields)) {
                continue;
            }
            for (const std::string& field : fields) {
                S32 number = 0;
                ImServiceLines::parseNumber(field, number);
            }
            std::string again = ImServiceLines::encode(fields);
            again.pop_back();
            std::vector<std::string> decodedAgain;
            if (!ImServiceLines::decode(again, decodedAgain) || decodedAgain != fields) {
                std::abort();
            }
        }
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("signon.txt", std::string("\x07") + "buddy\tBuddies\tBob\t1\nstate\t500\n"
                                                  "user\tBob\t2\nim\tBob\thi\\tthere\\\\\n");
}
